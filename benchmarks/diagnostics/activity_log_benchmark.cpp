// recordEvent's cost on the UI thread whatever the disk does, and the log writer's throughput.
#include "fakes.h"
#include "log_file_appender.h"
#include "shell_state_access.h"

#include <QCoroFuture>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace mivo {
namespace {

using Clock = std::chrono::steady_clock;

// A folder lookup that blocks the writer until released: a disk that does not answer.
class StalledDisk final : public DirectoryProvider {
public:
    explicit StalledDisk(std::filesystem::path folder) : m_folder(std::move(folder)) {}
    std::optional<std::filesystem::path> applicationSupportFolder() const override {
        std::unique_lock lock(m_mutex);
        m_released.wait(lock, [this] { return m_open; });
        return m_folder;
    }
    void release() {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_released.notify_all();
    }

private:
    std::filesystem::path m_folder;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_released;
    bool m_open = false;
};

void reportPercentiles(benchmark::State& state, std::vector<double>& micros) {
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["max_us"] = micros.back();
}

const OrderedJson kClickFields{{"type", "click"},
                               {"at", "2025-03-04T03:35:07.042Z"},
                               {"url", "https://crm.example.com/leads/42"},
                               {"title", "लीड सूची"},
                               {"text", "Save lead"},
                               {"href", ""},
                               {"id", "save-lead"}};

void waitForWriter(DesktopCrmShellState& shell) {
    auto last = shell.appendLocalLog(testing::activityLog(shell).front());
    testing::waitFor(std::move(last));
}

// Every call while the writer is stuck on the disk: nothing may wait for it.
void BM_RecordEventWriterStalled(benchmark::State& state) {
    QTemporaryDir temp;
    testing::FakePlatform platform;
    auto disk = std::make_shared<StalledDisk>(temp.path().toStdString());
    Facilities facilities = platform.facilities();
    facilities.directoryProvider = disk;
    DesktopCrmShellState shell(facilities);
    std::vector<double> micros;
    micros.reserve(1 << 20);
    for (auto _ : state) {
        const auto start = Clock::now();
        shell.recordEvent("web", kClickFields);
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    reportPercentiles(state, micros);
    state.counters["log_size"] = static_cast<double>(testing::activityLog(shell).size());
    disk->release();
    waitForWriter(shell);
}
BENCHMARK(BM_RecordEventWriterStalled)->Iterations(100000);

// A burst of 10,000 records against a real folder, the writer running meanwhile.
void BM_RecordEventBurst(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir temp;
        testing::FakePlatform platform;
        platform.directories->folder = temp.path().toStdString();
        DesktopCrmShellState shell(platform.facilities());
        std::vector<double> micros;
        micros.reserve(10000);
        state.ResumeTiming();
        for (int i = 0; i < 10000; ++i) {
            const auto start = Clock::now();
            shell.recordEvent("web", kClickFields);
            micros.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
        state.PauseTiming();
        reportPercentiles(state, micros);
        waitForWriter(shell);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RecordEventBurst)->Iterations(3)->Unit(benchmark::kMillisecond);

// Lines per second that reach the file, each with its own open-append-close.
void BM_AppenderThroughput(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir temp;
        LogFileAppender appender(
            [folder = std::filesystem::path(temp.path().toStdString())]() -> std::optional<std::filesystem::path> {
                return folder;
            });
        const std::string line =
            R"({"type":"click","at":"2025-03-04T09:05:07.042318","url":"https://crm.example.com/leads/42","text":"Save lead"})"
            "\n";
        state.ResumeTiming();
        QFuture<void> last;
        for (int i = 0; i < lines; ++i) last = appender.append(line);
        testing::waitFor(std::move(last));
    }
    state.counters["lines_per_s"] =
        benchmark::Counter(static_cast<double>(lines) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AppenderThroughput)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace mivo
