/*
 * Times how an issue report with a full set of records becomes JSON text: picking the newest
 * records from the log, building the body and encoding it. The log and the report's texts are made
 * once beforehand, so their cost stays out of the timing.
 */
#include "activity_log.h"
#include "json_text.h"
#include "request_bodies.h"

#include <benchmark/benchmark.h>

namespace mivo {
namespace {

// A full log of page clicks, each with the fields the tracker sends.
ActivityLog clickLog() {
    ActivityLog log;
    for (int n = 0; n < 150; ++n) {
        // The quotes must be escaped and the dashes take three UTF-8 bytes each, so the encoder
        // meets more than plain ASCII.
        log.add(ActivityEvent::make(
            "click", "2025-03-04T09:05:07.042Z",
            {{"url", "https://crm.example.com/crm/leads?page=" + std::to_string(n)},
             {"title", "Leads – Mivo CRM"},
             {"text", "Follow up with \"Ravi\" — call back at 4 pm"},
             {"href", "https://crm.example.com/crm/leads/" + std::to_string(1000 + n)},
             {"id", "lead-row-" + std::to_string(n)}}));
    }
    return log;
}

void BM_ReportBodyWith80Records(benchmark::State& state) {
    const auto log = clickLog();
    ReportContent content{
        .issueType = QStringLiteral("lead"),
        .title = QStringLiteral("Lead page button not working"),
        .description = QStringLiteral("Save dabane par kuch nahi hota.\nSteps: open lead, edit."),
        .currentUrl = QStringLiteral("https://crm.example.com/crm/leads/1042"),
        .pageTitle = QStringLiteral("Lead 1042 – Mivo CRM"),
        .lastError = std::nullopt,
    };
    const AppVersionInfo version{"Mivo CRM Desktop", "MivoCRM", "1.0.32", "33", ""};
    const MachineDescription machine{"SALES-PC-07", "Windows 10 Pro 22H2"};
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Inside the loop, so that selecting up to 80 of the 150 added records is timed as well.
        content.activityLogs = log.newest(kReportedActivityLimit);
        std::string text = encodeJsonText(reportBody(content, version, machine));
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    // The inputs do not change between iterations, so the size of the last text holds for each and
    // can be multiplied by their number.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["body_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ReportBodyWith80Records)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace mivo
