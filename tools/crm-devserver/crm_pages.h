#pragma once

#include <optional>
#include <string>

namespace devserver {

struct CrmPageContext {
    std::string token;
    std::string userName;
    // This server under a second host name, so that pages can link to another origin.
    std::string otherOrigin;
};

std::string loginPage(const std::string& errorText);

// The signed-in pages, by the name after "/crm/"; nothing for an unknown name.
std::optional<std::string> crmPage(const std::string& name, const CrmPageContext& context);

// A page of another origin that offers a token of its own, which must never be used.
std::string foreignTokenPage();

std::string statusPage(int status);
std::string slowPage(long long millis);
std::string notFoundPage();
// Calls window.stop() while an image it asked for is still loading.
std::string stopsItselfPage();
// A page titled with the (decoded) path it was asked for.
std::string echoPage(const std::string& path);

} // namespace devserver
