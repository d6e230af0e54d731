/*
 * Records received requests in memory and, when a state file is open, as one JSON line each on
 * disk. add numbers a request, writes it and stores it under one lock, so numbers, file lines and
 * the list share the same order. clear empties only the list: the file and the numbering go on.
 */
#include "received_store.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace devserver {
namespace {

using Json = nlohmann::ordered_json;

Json optionalText(const std::optional<std::string>& text) {
    return text ? Json(*text) : Json(nullptr);
}

// Bodies may hold bytes that are not UTF-8; they are shown with U+FFFD rather than refused.
std::string dumpLenient(const Json& json) {
    // The indent of -1 keeps a record on one line; the default error handler would throw on
    // invalid UTF-8.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

std::string utcTimestamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm parts{};
    // gmtime_r fills a local struct, where gmtime would share one between threads.
    gmtime_r(&seconds, &parts);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ",
                  parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                  parts.tm_min, parts.tm_sec, static_cast<int>(millis));
    return buffer;
}

Json toJson(const ReceivedRequest& request) {
    Json headers = Json::object();
    headers["accept"] = optionalText(request.accept);
    headers["content_type"] = optionalText(request.contentType);
    headers["content_length"] = optionalText(request.contentLength);
    headers["transfer_encoding"] = optionalText(request.transferEncoding);
    headers["user_agent"] = optionalText(request.userAgent);

    Json answer = Json::object();
    // A hanging request gets no status, so the field is null rather than a number that was not
    // sent.
    answer["status"] = request.answer.hang ? Json(nullptr) : Json(request.answer.status);
    answer["delay_ms"] = request.answer.delayMs;
    answer["hang"] = request.answer.hang;

    Json out = Json::object();
    out["sequence"] = request.sequence;
    out["received_at"] = request.receivedAt;
    out["endpoint"] = std::string(endpointPath(request.endpoint));
    out["headers"] = std::move(headers);
    out["authorization"] = request.authorization;
    out["authorization_matched"] = request.authorization == "matched";
    out["body"] = request.body;
    out["passed"] = request.passed;
    out["problems"] = request.problems;
    out["answer"] = std::move(answer);
    return out;
}

ReceivedStore::ReceivedStore(const std::string& stateFile) {
    if (!stateFile.empty()) {
        // Append mode keeps the records of earlier runs.
        m_stateFile.open(stateFile, std::ios::out | std::ios::app | std::ios::binary);
    }
}

std::uint64_t ReceivedStore::add(ReceivedRequest request) {
    std::lock_guard lock(m_mutex);
    request.sequence = m_nextSequence++;
    if (m_stateFile.is_open()) {
        m_stateFile << dumpLenient(toJson(request)) << '\n';
        // Flushed after each record so that another process can read it without waiting for the
        // buffer to fill.
        m_stateFile.flush();
    }
    m_requests.push_back(std::move(request));
    // Read from the stored element, since request has been moved from.
    return m_requests.back().sequence;
}

std::vector<ReceivedRequest> ReceivedStore::all() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void ReceivedStore::clear() {
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

} // namespace devserver
