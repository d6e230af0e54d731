// recordEvent's cost on the UI thread whatever the disk does, and the log writer's throughput.
#include "activity_log.h"
#include "desktop_crm_shell_state.h"
#include "fakes.h"
#include "log_file_appender.h"
#include "shell_state_access.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QTemporaryDir>
#include <QThreadPool>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <condition_variable>
#include <fstream>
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

bool fileEndsWith(const std::filesystem::path& file, const std::string& text) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    if (size < static_cast<std::streamoff>(text.size()))
        return false;
    std::string end(text.size(), '\0');
    in.seekg(size - static_cast<std::streamoff>(text.size()));
    in.read(end.data(), static_cast<std::streamsize>(end.size()));
    return in && end == text;
}

// Waits until everything the shell handed its log writer is in the file. A line that finds the
// queue full is dropped with a future that is ready at once, so a marker line is handed in,
// again while the writer drains, until the file ends with it. False after two minutes.
bool waitForWriter(DesktopCrmShellState& shell, const std::filesystem::path& folder) {
    const auto marker = ActivityEvent::make("writer_drained", "2025-03-04T09:05:07.042318", {});
    const std::string line = *logFileLine(marker);
    const auto file = folder / kLogFolderName / kLogFileName;
    const auto deadline = Clock::now() + std::chrono::minutes(2);
    while (Clock::now() < deadline) {
        testing::waitFor(shell.appendLocalLog(marker));
        if (fileEndsWith(file, line))
            return true;
        // The writer takes its next batch from the event loop.
        testing::waitFor(QCoro::sleepFor(std::chrono::milliseconds(10)));
    }
    return false;
}

// The writer's batches run on Qt's shared pool and outlive the shell: the folder may go only
// once the pool is idle.
void waitForWriterThreads() {
    QThreadPool::globalInstance()->waitForDone();
}

// Every call while the writer is stuck on the disk: nothing may wait for it.
void BM_RecordEventWriterStalled(benchmark::State& state) {
    QTemporaryDir temp;
    const std::filesystem::path folder = temp.path().toStdString();
    {
        testing::FakePlatform platform;
        auto disk = std::make_shared<StalledDisk>(folder);
        Facilities facilities = platform.facilities();
        facilities.directoryProvider = disk;
        DesktopCrmShellState shell(facilities);
        std::vector<double> micros;
        micros.reserve(1 << 20);
        for (auto _ : state) {
            const auto start = Clock::now();
            shell.recordEvent("web", kClickFields);
            micros.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
        reportPercentiles(state, micros);
        state.counters["log_size"] = static_cast<double>(testing::activityLog(shell).size());
        disk->release();
        if (!waitForWriter(shell, folder)) {
            state.SkipWithError("the log writer did not drain");
        }
    }
    waitForWriterThreads();
}
BENCHMARK(BM_RecordEventWriterStalled)->Iterations(100000);

// A burst of 10,000 records against a real folder, the writer running meanwhile. The
// percentiles are over every call of every burst.
void BM_RecordEventBurst(benchmark::State& state) {
    constexpr int kBurst = 10000;
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(kBurst * state.max_iterations));
    for (auto _ : state) {
        state.PauseTiming();
        auto temp = std::make_unique<QTemporaryDir>();
        const std::filesystem::path folder = temp->path().toStdString();
        testing::FakePlatform platform;
        platform.directories->folder = folder;
        auto shell = std::make_unique<DesktopCrmShellState>(platform.facilities());
        state.ResumeTiming();
        for (int i = 0; i < kBurst; ++i) {
            const auto start = Clock::now();
            shell->recordEvent("web", kClickFields);
            micros.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
        state.PauseTiming();
        const bool drained = waitForWriter(*shell, folder);
        shell.reset();
        waitForWriterThreads();
        temp.reset();
        state.ResumeTiming();
        if (!drained) {
            state.SkipWithError("the log writer did not drain");
            break;
        }
    }
    reportPercentiles(state, micros);
    state.counters["calls"] = static_cast<double>(micros.size());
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
