/*
 * Answers the POST endpoints of the development server's API. A request is checked, its outcome is
 * chosen from the verdict and the test controls, and a redacted record is stored; only then does
 * the handler wait, hang or reply. Storing first means a delayed or hanging request is on record
 * while its client is still waiting.
 */
#include "dev_server.h"
#include "request_form.h"

#include <chrono>

namespace devserver {
namespace {

using Json = nlohmann::ordered_json;

std::optional<std::string> headerOf(const httplib::Request& req, const char* name) {
    if (!req.has_header(name)) {
        return std::nullopt;
    }
    return req.get_header_value(name);
}

// Authorization outranks the form: a wrong token with a broken body gives 401, a matched one with
// the same body 422, and a right request 201.
int naturalStatus(const FormVerdict& verdict) {
    if (verdict.authorization != AuthorizationState::Matched) {
        return 401;
    }
    return verdict.passed() ? 201 : 422;
}

Json answerBody(Endpoint endpoint, int status, std::uint64_t sequence,
                const std::vector<std::string>& problems, bool overridden) {
    Json body = Json::object();
    // An overridden 201 takes this branch too, so it carries no id; problems are added below
    // whichever branch ran.
    if (overridden) {
        body["message"] = "Status set by the test controls.";
    } else if (status == 201) {
        body["message"] = endpoint == Endpoint::AppInstallation ? "Installation registered."
                                                                : "Issue report received.";
        body["id"] = sequence;
    } else if (status == 401) {
        body["message"] = "Unauthenticated.";
    } else {
        body["message"] = "The request form is wrong.";
    }
    if (!problems.empty()) {
        body["problems"] = problems;
    }
    return body;
}

// HTTP allows no content in 204 and 304 answers.
bool statusHasBody(int status) {
    return status != 204 && status != 304;
}

} // namespace

void DevServer::addApiRoutes() {
    for (const auto endpoint : kAllEndpoints) {
        // The endpoint is captured by value because the loop variable is gone by the time a
        // request comes in.
        m_server.Post(std::string(endpointPath(endpoint)),
                      [this, endpoint](const httplib::Request& req, httplib::Response& res) {
                          answerApi(endpoint, req, res);
                      });
    }
}

void DevServer::answerApi(Endpoint endpoint, const httplib::Request& req, httplib::Response& res) {
    FormInput input;
    for (const auto& [name, value] : req.headers) {
        input.headers.emplace_back(name, value);
    }
    input.body = req.body;
    input.hasQuery = req.target.find('?') != std::string::npos;
    const auto verdict = checkRequestForm(endpoint, input, m_config.token);
    const auto behaviour = m_controls.behaviour(endpoint);
    // Status 0 in the controls means no override, which leaves the verdict to decide.
    const bool overridden = behaviour.status != 0;
    const int status = overridden ? behaviour.status : naturalStatus(verdict);

    ReceivedRequest record;
    record.receivedAt = utcTimestamp();
    record.endpoint = endpoint;
    // An absent header stays nullopt, distinct from one sent empty.
    auto redactedHeader = [&](const char* name) {
        auto value = headerOf(req, name);
        return value ? std::optional(redacted(*value)) : std::nullopt;
    };
    record.accept = redactedHeader("Accept");
    record.contentType = redactedHeader("Content-Type");
    record.contentLength = redactedHeader("Content-Length");
    record.transferEncoding = redactedHeader("Transfer-Encoding");
    record.userAgent = redactedHeader("User-Agent");
    record.authorization = std::string(authorizationStateName(verdict.authorization));
    record.body = redacted(req.body);
    record.passed = verdict.passed();
    for (const auto& problem : verdict.problems) {
        record.problems.push_back(redacted(problem));
    }
    // A hang is recorded with status 0 even when a status was set, since that status is not sent.
    record.answer = {behaviour.hang ? 0 : status, behaviour.delayMs, behaviour.hang};
    // Copied before the record is moved away; the reply needs this list as well as the sequence
    // number that add() returns.
    const auto problems = record.problems;
    const auto sequence = m_received.add(std::move(record));

    if (behaviour.hang) {
        m_controls.wait(std::nullopt);
        // Released by a reset or by the server stopping; the client gave up long ago.
        res.status = 503;
        res.set_header("Connection", "close");
        res.set_content("{\"message\":\"released\"}", "application/json");
        return;
    }
    if (behaviour.delayMs > 0) {
        m_controls.wait(std::chrono::milliseconds(behaviour.delayMs));
    }
    res.status = status;
    if (statusHasBody(status)) {
        res.set_content(answerBody(endpoint, status, sequence, problems, overridden)
                            .dump(-1, ' ', false, Json::error_handler_t::replace),
                        "application/json");
    }
}

} // namespace devserver
