/*
 * Measures how long the UI thread's event loop stalls while a registration and an issue report are
 * on their way, against an idle loop of similar length. GapMeter's 1 ms ticker keeps the longest
 * distance between two ticks, in wall time and in CPU time, and reportGaps condenses the maxima of
 * the iterations into counters. The meter has to be started and stopped on the thread whose loop
 * it watches, since its CPU clock is per thread.
 */
#include "crm_settings.h"
#include "desktop_crm_shell_state.h"
#include "fakes.h"
#include "json_text.h"
#include "network_http_client.h"
#include "origin_rewriting_client.h"
#include "page_scripts.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <thread>

#include <time.h>

namespace mivo {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kServerDelay = 100ms;
constexpr auto kTick = 1ms;

// Answers every POST with 201 after a delay, on its own thread, so the requests stay in
// flight while the event loop is watched.
class SlowServer {
public:
    // Returns only once the server is running, so origin() has its port and a POST finds a
    // listener.
    SlowServer() {
        m_server.Post(".*", [this](const httplib::Request&, httplib::Response& response) {
            // Handlers run on the server's threads while requests() is read from the benchmark's,
            // hence the atomic.
            ++m_requests;
            std::this_thread::sleep_for(kServerDelay);
            response.status = 201;
            response.set_content(R"({"message":"ok"})", "application/json");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::yield();
    }
    ~SlowServer() {
        // stop() ends listen_after_bind(), without which join() would not return; the thread must
        // be gone before m_server is destroyed.
        m_server.stop();
        m_thread.join();
    }
    QUrl origin() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }
    int requests() const { return m_requests; }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::atomic<int> m_requests{0};
};

// CPU time this thread has used: unlike the wall clock, it does not grow while other
// processes of a busy machine hold the cores.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Gaps {
    double wallMs = 0; // the longest time between two turns of the event loop
    double busyMs = 0; // the most UI-thread CPU time spent between two turns
};

// Watches the event loop with a fast ticker.
class GapMeter {
public:
    GapMeter() {
        m_ticker.setTimerType(Qt::PreciseTimer);
        m_ticker.setInterval(kTick);
        QObject::connect(&m_ticker, &QTimer::timeout, &m_ticker, [this] { tick(); });
    }
    // Takes both clocks afresh, so time between iterations is not counted as a gap.
    void start() {
        m_gaps = {};
        m_lastWall = Clock::now();
        m_lastCpu = threadCpuMs();
        m_ticker.start();
    }
    Gaps stop() {
        m_ticker.stop();
        // Counts the stretch since the last timeout too; a stall that lasts up to the end would
        // otherwise go unseen.
        tick();
        return m_gaps;
    }

private:
    // The ticker's own interval is part of the wall gap, so even a free loop shows about 1 ms, and
    // a block of 30 ms shows about 30.
    void tick() {
        const auto wall = Clock::now();
        const double cpu = threadCpuMs();
        m_gaps.wallMs = std::max(
            m_gaps.wallMs, std::chrono::duration<double, std::milli>(wall - m_lastWall).count());
        m_gaps.busyMs = std::max(m_gaps.busyMs, cpu - m_lastCpu);
        m_lastWall = wall;
        m_lastCpu = cpu;
    }

    QTimer m_ticker;
    Clock::time_point m_lastWall;
    double m_lastCpu = 0;
    Gaps m_gaps;
};

void reportGaps(benchmark::State& state, const std::vector<Gaps>& runs) {
    if (runs.empty())
        return;
    auto report = [&](const char* name, double Gaps::*field) {
        std::vector<double> values;
        for (const auto& run : runs)
            values.push_back(run.*field);
        // Read before the sort, which loses the order of the runs.
        const double first = values.front();
        std::ranges::sort(values);
        state.counters[std::string(name) + "_first_ms"] = first;
        // With 30 runs this is index 15, the upper of the two middle values.
        state.counters[std::string(name) + "_median_ms"] = values[values.size() / 2];
        state.counters[std::string(name) + "_max_ms"] = values.back();
    };
    report("wall_gap", &Gaps::wallMs);
    report("busy", &Gaps::busyMs);
}

// A registration and an issue report with 80 records in flight together, through the
// controller, the real HTTP client and a loopback server.
void BM_EventLoopWhileReportAndRegistrationInFlight(benchmark::State& state) {
    SlowServer server;
    testing::FakePlatform platform;
    platform.version->answer = AppVersionInfo{"Mivo CRM Desktop", "MivoCRM", "1.0.32", "33", ""};
    platform.http = std::make_shared<testing::OriginRewritingClient>(
        std::make_shared<NetworkHttpClient>(), server.origin());
    testing::FakeWebView view;
    view.pageUrl = crmEndpoint(QStringLiteral("/crm/home"));
    view.evaluate = [](const QString& script) -> nlohmann::ordered_json {
        // The answer is a JSON string holding JSON text, not an object; other scripts get null.
        if (script.endsWith(QString::fromUtf8(kTokenScript))) {
            return R"({"token":"bench-token","title":"Leads","url":"http://127.0.0.1:8765/crm/home"})";
        }
        return nullptr;
    };
    DesktopCrmShellState shell(platform.facilities());
    shell.handleWebViewCreated(&view);
    // The version arrives through the event loop, and syncDesktopInstall() sends nothing before it
    // is there.
    while (!shell.packageInfo())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    for (int n = 0; n < 150; ++n) {
        shell.recordEvent("click", {{"url", "http://127.0.0.1:8765/crm/leads"},
                                    {"title", "Leads"},
                                    {"text", "Save lead " + std::to_string(n)},
                                    {"href", ""},
                                    {"id", "save-" + std::to_string(n)}});
    }

    GapMeter meter;
    std::vector<Gaps> gaps;
    for (auto _ : state) {
        // Started before the two calls, so work they do before the loop first turns counts as a
        // gap.
        meter.start();
        QCoro::waitFor([&]() -> QCoro::Task<> {
            // A QCoro task starts when it is called, so both are under way before the first
            // co_await; awaiting the registration before calling sendReport would run them in
            // turn.
            auto registration = shell.handleLoadFinished(crmEndpoint(QStringLiteral("/crm/home")));
            auto report = shell.sendReport(QStringLiteral("slow_app"), QStringLiteral("Slow"),
                                           QStringLiteral("Bench"), true);
            co_await std::move(registration);
            co_await std::move(report);
        }());
        gaps.push_back(meter.stop());
    }
    reportGaps(state, gaps);
    // A total over the whole run: two POSTs in each of 30 iterations make 60.
    state.counters["requests"] = server.requests();
}
// Real time, because an iteration is mostly waiting, which CPU time would leave out.
BENCHMARK(BM_EventLoopWhileReportAndRegistrationInFlight)
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same watch over an idle loop for as long: what the machine itself adds.
void BM_EventLoopIdleBaseline(benchmark::State& state) {
    GapMeter meter;
    std::vector<Gaps> gaps;
    for (auto _ : state) {
        meter.start();
        QEventLoop loop;
        // The server's delay of 100 ms plus 5, so each idle watch lasts about 105 ms.
        QTimer::singleShot(kServerDelay + 5ms, &loop, &QEventLoop::quit);
        loop.exec();
        gaps.push_back(meter.stop());
    }
    reportGaps(state, gaps);
}
BENCHMARK(BM_EventLoopIdleBaseline)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace mivo
