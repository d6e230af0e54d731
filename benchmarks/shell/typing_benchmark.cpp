// From a key press in a long textarea to the next frame of the page, with spell check on and
// off, on the real web view and the stand-in server. Run by hand; never part of the tests.
//
// The engine is warmed up before the first measured view, and the order of "on" and "off"
// turns every round (on, off, off, on, ...), so neither pays for being first. Spell check is
// in en-US alone, whatever the locale; a run with it on must have marked a misspelt word, and
// one with it off must not have, or the run fails.
#include "crm_web_view.h"
#include "desktop_crm_shell_state.h"
#include "devserver_process.h"
#include "fakes.h"
#include "spell_check.h"
#include "test_crm_origin.h"
#include "web_engine_start.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineProfile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

namespace mivo {
namespace {

constexpr char kLanguage[] = "en-US";
constexpr int kKeys = 200;
// Typed over and over; "qoutation" and "custmer" are misspelt.
constexpr char kSentence[] = "Followup qoutation for the custmer ";
constexpr char kMisspelt[] = "qoutation";

bool& runFailed() {
    static bool failed = false;
    return failed;
}

// Every gap of the runs that passed their check, by spell check on (true) and off.
std::map<bool, std::vector<double>>& pooledGapsMs() {
    static std::map<bool, std::vector<double>> gaps;
    return gaps;
}

void fail(benchmark::State& state, const std::string& why) {
    runFailed() = true;
    state.SkipWithError(why.c_str());
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 15000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(1);
    }
    return true;
}

QString loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readLine()).section(QLatin1Char(' '), 0, 2);
}

// Notes the time of every paint of the page's widget: a frame the engine handed over.
class FrameWatch : public QObject {
public:
    explicit FrameWatch(QWidget& widget) : QObject(&widget) { widget.installEventFilter(this); }
    std::optional<qint64> paintedAt;
    QElapsedTimer clock;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !paintedAt)
            paintedAt = clock.nsecsElapsed();
        return false;
    }
};

// The middle of the last whole `word` typed into the long textarea, found by laying the text
// before it out again in a hidden copy of the textarea; null when it is not in view.
QString wordPointScript(const QString& word) {
    return QStringLiteral(R"JS((() => {
  const t = document.querySelector('#long-notes');
  const at = t.value.lastIndexOf('%1 ');
  if (at < 0) return null;
  const style = getComputedStyle(t);
  const copy = document.createElement('div');
  for (const name of style) copy.style.setProperty(name, style.getPropertyValue(name));
  Object.assign(copy.style, {position: 'absolute', visibility: 'hidden', top: '0', left: '0',
                             whiteSpace: 'pre-wrap', overflowWrap: 'break-word',
                             overflowY: 'scroll', height: 'auto'});
  copy.textContent = t.value.slice(0, at);
  const span = document.createElement('span');
  span.textContent = '%1';
  copy.appendChild(span);
  document.body.appendChild(copy);
  const r = t.getBoundingClientRect();
  const x = r.left + parseFloat(style.borderLeftWidth) + span.offsetLeft - t.scrollLeft
            + span.offsetWidth / 2;
  const y = r.top + parseFloat(style.borderTopWidth) + span.offsetTop - t.scrollTop
            + span.offsetHeight / 2;
  copy.remove();
  return (y > r.top && y < r.bottom) ? [x, y] : null;
})())JS")
        .arg(word);
}

// The real web view on the stand-in server's writing page, the caret at the end of the long
// textarea.
class WritingPage {
public:
    explicit WritingPage(bool spellCheck)
        : m_server(QStringLiteral("bench-token-7c1f")), m_shell(startShell()) {
        if (!m_server.running()) {
            m_error = "the stand-in CRM server did not start";
            return;
        }
        m_view = std::make_unique<CrmWebView>(*m_shell, prepareWebEngine(std::nullopt),
                                              webViewUserAgent(std::nullopt));
        // The languages are the run's own, not those of the locale it happens to start in.
        QWebEngineProfile* profile = m_view->page()->profile();
        profile->setSpellCheckLanguages({QString::fromLatin1(kLanguage)});
        profile->setSpellCheckEnabled(spellCheck);
        m_view->resize(1200, 900);
        m_view->show();
        if (!readyAt(QStringLiteral("/login"))) {
            m_error = "the sign-in page did not load";
            return;
        }
        m_view->load(m_server.url(QStringLiteral("/public/writing")));
        if (!readyAt(QStringLiteral("/public/writing"))) {
            m_error = "the writing page did not load";
            return;
        }
        // The caret would blink frames of its own into the measurement.
        bool focused = false;
        m_view->page()->runJavaScript(
            "(() => { const t = document.querySelector('#long-notes');"
            " t.style.caretColor = 'transparent'; t.focus();"
            " t.setSelectionRange(t.value.length, t.value.length); return true; })()",
            [&](const QVariant& v) { focused = v.toBool(); });
        if (!waitUntil([&] { return focused; }) || !m_view->focusProxy()) {
            m_error = "the long textarea did not take the focus";
            return;
        }
        m_view->setFocus();
        QTest::qWait(1000);
    }

    ~WritingPage() {
        if (m_view) {
            for (QMenu* menu : m_view->findChildren<QMenu*>())
                menu->close();
        }
        if (m_shell)
            m_shell->detachScreen();
        m_view.reset();
    }

    const std::optional<std::string>& error() const { return m_error; }
    QWidget& page() const { return *m_view->focusProxy(); }

    void type(int index) {
        QTest::keyClick(&page(), kSentence[index % (sizeof(kSentence) - 1)]);
    }

    QStringList languages() const { return m_view->page()->profile()->spellCheckLanguages(); }

    // What the engine reports as misspelt under the pointer on the last typed `word`: a right
    // click on it, asked again until it says `word` or `patienceMs` have passed; nothing when
    // no menu ever came.
    std::optional<QString> misspeltAt(const QString& word, int patienceMs) {
        std::optional<QString> found;
        waitUntil(
            [&] {
                const std::optional<QPoint> at = pointOf(word);
                if (!at)
                    return false;
                QTest::mouseClick(&page(), Qt::RightButton, {}, *at);
                if (!waitUntil([&] { return shownMenu(); }, 5000))
                    return false;
                found = m_view->lastContextMenuRequest()->misspelledWord();
                for (QMenu* menu : m_view->findChildren<QMenu*>())
                    menu->close();
                if (found == word)
                    return true;
                QTest::qWait(200);
                return false;
            },
            patienceMs);
        return found;
    }

private:
    std::unique_ptr<DesktopCrmShellState> startShell() {
        if (!m_server.running())
            return nullptr;
        testing::overrideCrmOrigin(m_server.origin());
        return std::make_unique<DesktopCrmShellState>(m_platform.facilities());
    }

    bool readyAt(const QString& path) {
        return waitUntil([&] {
            return m_shell->statusText() == "Ready" && QUrl(m_shell->currentUrl()).path() == path;
        });
    }

    std::optional<QPoint> pointOf(const QString& word) {
        std::optional<QPoint> point;
        bool answered = false;
        m_view->page()->runJavaScript(wordPointScript(word), [&](const QVariant& v) {
            const QVariantList xy = v.toList();
            if (xy.size() == 2)
                point = QPoint(static_cast<int>(xy[0].toDouble()), static_cast<int>(xy[1].toDouble()));
            answered = true;
        });
        waitUntil([&] { return answered; }, 5000);
        return point;
    }

    bool shownMenu() const {
        const auto menus = m_view->findChildren<QMenu*>();
        return std::any_of(menus.begin(), menus.end(), [](QMenu* m) { return m->isVisible(); });
    }

    testing::DevServerProcess m_server;
    testing::FakePlatform m_platform;
    std::unique_ptr<DesktopCrmShellState> m_shell;
    std::unique_ptr<CrmWebView> m_view;
    std::optional<std::string> m_error;
};

// The engine's start, its first renderer and the dictionary's first load, before any
// measured view.
bool warmUp() {
    WritingPage writing(true);
    if (writing.error()) {
        std::fprintf(stderr, "warm-up: %s\n", writing.error()->c_str());
        return false;
    }
    for (int key = 0; key < static_cast<int>(sizeof(kSentence) - 1); ++key) {
        writing.type(key);
        QTest::qWait(50);
    }
    QTest::qWait(1000);
    return true;
}

void keyToFrame(benchmark::State& state, bool spellCheck) {
    WritingPage writing(spellCheck);
    if (writing.error()) {
        fail(state, *writing.error());
        return;
    }
    if (writing.languages() != QStringList{QString::fromLatin1(kLanguage)}) {
        fail(state, "spell check languages are " +
                        writing.languages().join(QLatin1Char(',')).toStdString() + ", not " +
                        kLanguage);
        return;
    }
    FrameWatch frames(writing.page());
    frames.clock.start();
    std::vector<double> gapsMs;
    int next = 0;
    for (auto _ : state) {
        QTest::qWait(50);
        frames.paintedAt.reset();
        const qint64 pressedAt = frames.clock.nsecsElapsed();
        writing.type(next++);
        if (!waitUntil([&] { return frames.paintedAt.has_value(); }, 5000)) {
            fail(state, "no frame after a key press");
            return;
        }
        const double gap = double(*frames.paintedAt - pressedAt) / 1e6;
        gapsMs.push_back(gap);
        state.SetIterationTime(gap / 1e3);
    }
    // Checked after the keys, so that the right clicks are not measured.
    const QString misspelt = QString::fromLatin1(kMisspelt);
    const std::optional<QString> marked =
        writing.misspeltAt(misspelt, spellCheck ? 20000 : 3000);
    if (!marked) {
        fail(state, "no context menu came on the typed \"" + std::string(kMisspelt) +
                        "\", so whether it was marked is unknown");
        return;
    }
    if (spellCheck && *marked != misspelt) {
        fail(state, "spell check was on, yet the typed \"" + std::string(kMisspelt) +
                        "\" was never marked misspelt (the engine said \"" +
                        marked->toStdString() + "\"): the figures would be those of no check");
        return;
    }
    if (!spellCheck && !marked->isEmpty()) {
        fail(state, "spell check was off, yet \"" + marked->toStdString() + "\" was marked");
        return;
    }
    auto& pooled = pooledGapsMs()[spellCheck];
    pooled.insert(pooled.end(), gapsMs.begin(), gapsMs.end());
    std::sort(gapsMs.begin(), gapsMs.end());
    state.counters["p50_ms"] = gapsMs[gapsMs.size() / 2];
    state.counters["p90_ms"] = gapsMs[gapsMs.size() * 9 / 10];
    state.counters["max_ms"] = gapsMs.back();
    state.SetLabel(kLanguage);
}

void registerRounds(int rounds) {
    for (int round = 1; round <= rounds; ++round) {
        // on, off | off, on | on, off ...
        const bool onFirst = round % 2 == 1;
        for (const bool spellCheck : {onFirst, !onFirst}) {
            const std::string name = std::string("KeyToFrame/round:") + std::to_string(round) +
                                     (spellCheck ? "/spellcheck:on" : "/spellcheck:off");
            benchmark::RegisterBenchmark(name.c_str(),
                                         [spellCheck](benchmark::State& state) {
                                             keyToFrame(state, spellCheck);
                                         })
                ->UseManualTime()
                ->Iterations(kKeys)
                ->Unit(benchmark::kMillisecond);
        }
    }
}

void printPooled() {
    for (const auto& [spellCheck, unsorted] : pooledGapsMs()) {
        std::vector<double> gaps = unsorted;
        if (gaps.empty())
            continue;
        std::sort(gaps.begin(), gaps.end());
        const double mean = std::accumulate(gaps.begin(), gaps.end(), 0.0) / gaps.size();
        std::printf("all rounds, spell check %-3s %zu keys: p50 %.2f ms  p90 %.2f ms  max %.2f "
                    "ms  mean %.2f ms\n",
                    spellCheck ? "on" : "off", gaps.size(), gaps[gaps.size() / 2],
                    gaps[gaps.size() * 9 / 10], gaps.back(), mean);
    }
}

// "--rounds=N" (default 2), taken out before Google Benchmark reads the arguments.
int takeRounds(int& argc, char** argv) {
    int rounds = 2;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
            rounds = std::max(1, std::atoi(argv[i] + 9));
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    return rounds;
}

} // namespace
} // namespace mivo

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setenv("QT_QUICK_BACKEND", "software", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QString dictionaries = QStringLiteral(MIVO_DICTIONARY_DIR);
    if (!mivo::dictionariesIn(dictionaries).contains(QLatin1String(mivo::kLanguage))) {
        std::fprintf(stderr, "no %s dictionary in %s: build the target \"dictionaries\"\n",
                     mivo::kLanguage, qPrintable(dictionaries));
        return 1;
    }
    mivo::useDictionaryFolder(dictionaries);
    const int rounds = mivo::takeRounds(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::printf("load average before: %s\n", qPrintable(mivo::loadAverage()));
    if (!mivo::warmUp())
        return 1;
    mivo::registerRounds(rounds);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    mivo::printPooled();
    std::printf("load average after: %s\n", qPrintable(mivo::loadAverage()));
    if (mivo::runFailed()) {
        std::fprintf(stderr, "the run failed: see the errors above\n");
        return 1;
    }
    return 0;
}
