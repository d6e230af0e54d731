/*
 * Answers the version query from constants compiled into the program. They are offered through a
 * lookup by translation and name, so versionInfoFromBlock can pick the strings as it would from a
 * real version block.
 */
#include "embedded_version_provider.h"

#include "version_block.h"

#include <QCoroTimer>

#include <chrono>

namespace mivo {

QCoro::Task<AppVersionInfo> EmbeddedVersionProvider::loadVersionInfo() {
    // Answer on a later turn of the event loop, as a platform call would.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    const Translation block{versionblock::kLanguage, versionblock::kCodePage};
    const auto lookup = [block](Translation table,
                                const std::string& name) -> std::optional<std::string> {
        // The block has a single translation; a lookup under another language or code page finds
        // nothing, like an unknown name.
        if (table.language != block.language || table.codePage != block.codePage) {
            return std::nullopt;
        }
        if (name == "ProductName") return versionblock::kProductName;
        if (name == "InternalName") return versionblock::kInternalName;
        if (name == "ProductVersion") return versionblock::kProductVersion;
        if (name == "CompanyName") return versionblock::kCompanyName;
        return std::nullopt;
    };
    co_return versionInfoFromBlock(lookup, block, versionblock::kLanguage);
}

} // namespace mivo
