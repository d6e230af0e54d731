// From a finished page load to the installation registration leaving the controller, with the
// real web view on the stand-in server. Run by hand; never part of the tests.
#include "crm_settings.h"
#include "crm_web_view.h"
#include "desktop_crm_shell_state.h"
#include "devserver_process.h"
#include "fakes.h"
#include "http_client.h"
#include "test_crm_origin.h"
#include "web_engine_start.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

namespace mivo {
namespace {

constexpr char kToken[] = "bench-token-5d2e";

// Notes when the registration is handed to the HTTP client and answers at once, so only the
// shell's own steps are timed.
class TimingHttpClient final : public HttpClient {
public:
    // Nothing is awaited before co_return, so the stamp is taken while the caller is still inside
    // post. A later post overwrites an earlier one.
    QCoro::Task<int> post(QUrl, HeaderList, QByteArray, std::chrono::milliseconds) override {
        postedAt = clock.nsecsElapsed();
        co_return 200;
    }
    // Both ends of the measured gap are read from this one timer, so they can be subtracted. It
    // has to be started before the first post.
    QElapsedTimer clock;
    std::optional<qint64> postedAt;
};

// QTest::qWait keeps the event loop running between checks; without it the page could not make
// progress. The condition is tested before the time-out, so one that already holds succeeds at
// once.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 15000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QTest::qWait(1);
    }
    return true;
}

void BM_LoadFinishedToRegistration(benchmark::State& state) {
    testing::DevServerProcess server(QString::fromLatin1(kToken));
    if (!server.running()) {
        state.SkipWithError("the stand-in CRM server did not start");
        return;
    }
    testing::overrideCrmOrigin(server.origin());
    auto http = std::make_shared<TimingHttpClient>();
    http->clock.start();
    testing::FakePlatform platform;
    platform.version->answer = AppVersionInfo{"Mivo CRM Desktop", "MivoCRM", "1.0.32", "33", ""};
    platform.http = http;
    DesktopCrmShellState shell(platform.facilities());
    CrmWebView view(shell, prepareWebEngine(std::nullopt), webViewUserAgent(std::nullopt));
    view.resize(1200, 900);
    view.show();
    const auto readyAt = [&](const QString& path) {
        return waitUntil([&] {
            // "Ready" alone is not enough: the status can still be that of the page being left, so
            // the path must match too.
            return shell.statusText() == "Ready" && QUrl(shell.currentUrl()).path() == path;
        });
    };
    if (!readyAt("/login")) {
        state.SkipWithError("the sign-in page did not load");
        return;
    }
    view.page()->runJavaScript("document.querySelector('#user').value = 'asha';"
                               "document.querySelector('#password').value = 'secret';"
                               "document.querySelector('#sign-in').click();");
    if (!readyAt("/crm/home")) {
        state.SkipWithError("signing in did not reach the home page");
        return;
    }

    // Connected after the view's own handler, so it runs once the after-load sequence has
    // sent its first evaluation: the few microseconds before that are not counted.
    std::optional<qint64> finishedAt;
    QObject::connect(view.page(), &QWebEnginePage::loadingChanged, &view,
                     [&](const QWebEngineLoadingInfo& info) {
                         if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
                             finishedAt = http->clock.nsecsElapsed();
                         }
                     });
    std::vector<double> gapsMs;
    for (auto _ : state) {
        // Both stamps are cleared before the reload, since those of the previous round would
        // satisfy the wait at once.
        finishedAt.reset();
        http->postedAt.reset();
        view.reload();
        // Waiting for "Ready" as well lets the page settle before the next reload starts.
        if (!waitUntil([&] { return http->postedAt && finishedAt && shell.statusText() == "Ready"; })) {
            state.SkipWithError("no registration after a reload");
            return;
        }
        // Nanoseconds become milliseconds here and seconds for SetIterationTime: 12,500,000 ns is
        // a gap of 12.5 ms, reported as 0.0125 s.
        const double gap = double(*http->postedAt - *finishedAt) / 1e6;
        gapsMs.push_back(gap);
        state.SetIterationTime(gap / 1e3);
    }
    std::sort(gapsMs.begin(), gapsMs.end());
    state.counters["min_ms"] = gapsMs.front();
    // With 40 gaps this is index 20, the upper of the two middle values.
    state.counters["median_ms"] = gapsMs[gapsMs.size() / 2];
    state.counters["max_ms"] = gapsMs.back();
}
// Manual time reports the gap instead of the whole reload. The fixed count keeps the library from
// choosing its own number of reloads to fill its minimum time.
BENCHMARK(BM_LoadFinishedToRegistration)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace mivo

int main(int argc, char** argv) {
    // The last argument 0 keeps a value already set in the environment. These variables must be in
    // place before QApplication and the web engine start.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setenv("QT_QUICK_BACKEND", "software", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
    // Qt requires this attribute to be set before the application object is created.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
