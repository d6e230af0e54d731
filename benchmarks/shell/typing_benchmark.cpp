// From a key press in a long textarea to the next frame of the page, with spell check on and
// off, on the real web view and the stand-in server. Run by hand; never part of the tests.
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
#include <QTest>
#include <QWebEngineProfile>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

namespace mivo {
namespace {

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

void keyToFrame(benchmark::State& state, bool spellCheck) {
    testing::DevServerProcess server(QStringLiteral("bench-token-7c1f"));
    if (!server.running()) {
        state.SkipWithError("the stand-in CRM server did not start");
        return;
    }
    testing::overrideCrmOrigin(server.origin());
    testing::FakePlatform platform;
    DesktopCrmShellState shell(platform.facilities());
    CrmWebView view(shell, prepareWebEngine(std::nullopt), webViewUserAgent(std::nullopt));
    view.page()->profile()->setSpellCheckEnabled(spellCheck);
    view.resize(1200, 900);
    view.show();
    const auto readyAt = [&](const QString& path) {
        return waitUntil([&] {
            return shell.statusText() == "Ready" && QUrl(shell.currentUrl()).path() == path;
        });
    };
    if (!readyAt("/login")) {
        state.SkipWithError("the sign-in page did not load");
        return;
    }
    view.load(server.url("/public/writing"));
    if (!readyAt("/public/writing")) {
        state.SkipWithError("the writing page did not load");
        return;
    }
    // The caret would blink frames of its own into the measurement.
    bool focused = false;
    view.page()->runJavaScript(
        "(() => { const t = document.querySelector('#long-notes');"
        " t.style.caretColor = 'transparent'; t.focus();"
        " t.setSelectionRange(t.value.length, t.value.length); return true; })()",
        [&](const QVariant& v) { focused = v.toBool(); });
    QWidget* page = view.focusProxy();
    if (!waitUntil([&] { return focused; }) || !page) {
        state.SkipWithError("the long textarea did not take the focus");
        return;
    }
    view.setFocus();
    QTest::qWait(1000);
    FrameWatch frames(*page);
    frames.clock.start();
    const QString text = QStringLiteral("Followup qoutation for the custmer ");
    std::vector<double> gapsMs;
    int next = 0;
    for (auto _ : state) {
        QTest::qWait(50);
        frames.paintedAt.reset();
        const qint64 pressedAt = frames.clock.nsecsElapsed();
        QTest::keyClick(page, text.at(next++ % text.size()).toLatin1());
        if (!waitUntil([&] { return frames.paintedAt.has_value(); }, 5000)) {
            state.SkipWithError("no frame after a key press");
            return;
        }
        const double gap = double(*frames.paintedAt - pressedAt) / 1e6;
        gapsMs.push_back(gap);
        state.SetIterationTime(gap / 1e3);
    }
    std::sort(gapsMs.begin(), gapsMs.end());
    state.counters["p50_ms"] = gapsMs[gapsMs.size() / 2];
    state.counters["p90_ms"] = gapsMs[gapsMs.size() * 9 / 10];
    state.counters["max_ms"] = gapsMs.back();
}

void BM_KeyToFrameSpellCheckOn(benchmark::State& state) {
    keyToFrame(state, true);
}
void BM_KeyToFrameSpellCheckOff(benchmark::State& state) {
    keyToFrame(state, false);
}
BENCHMARK(BM_KeyToFrameSpellCheckOn)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyToFrameSpellCheckOff)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace mivo

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setenv("QT_QUICK_BACKEND", "software", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    mivo::useDictionaryFolder(QStringLiteral(MIVO_DICTIONARY_DIR));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
