#pragma once

#include "endpoint.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace devserver {

// How the server chose to answer a request; status 0 while it hangs.
struct PlannedAnswer {
    int status = 0;
    int delayMs = 0;
    bool hang = false;
};

// One received POST as tests see it. It holds no credential: only whether it matched.
struct ReceivedRequest {
    std::uint64_t sequence = 0;
    std::string receivedAt;
    Endpoint endpoint = Endpoint::AppInstallation;
    std::optional<std::string> accept;
    std::optional<std::string> contentType;
    std::optional<std::string> contentLength;
    std::optional<std::string> transferEncoding;
    std::optional<std::string> userAgent;
    std::string authorization;
    std::string body;
    bool passed = false;
    std::vector<std::string> problems;
    PlannedAnswer answer;
};

nlohmann::ordered_json toJson(const ReceivedRequest& request);

// Every received POST in arrival order, optionally mirrored as JSON Lines into a file that
// outlives the server.
class ReceivedStore {
public:
    explicit ReceivedStore(const std::string& stateFile = {});

    // Numbers and keeps the request; returns its sequence number.
    std::uint64_t add(ReceivedRequest request);
    std::vector<ReceivedRequest> all() const;
    void clear();

    bool stateFileOpen() const { return m_stateFile.is_open(); }

private:
    mutable std::mutex m_mutex;
    std::vector<ReceivedRequest> m_requests;
    std::uint64_t m_nextSequence = 1;
    std::ofstream m_stateFile;
};

// Current UTC time as 2026-01-02T03:04:05.678Z.
std::string utcTimestamp();

} // namespace devserver
