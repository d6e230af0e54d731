/*
 * Covers both directions of the badge call: it builds the script for the page and reads the
 * arguments of a call. The script text is invoked as a function with the origin and the handler
 * name. The reader accepts one object with a single key, mark or count.
 */
#include "app_badge_messages.h"

#include "app_badge_script_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace mivo {
namespace {

// The page's largest exact integer; the script refuses anything above.
constexpr std::uint64_t kLargestCount = (std::uint64_t{1} << 53) - 1;

// As location.origin writes it: no default port, no trailing slash.
QString originText(const QUrl& origin) {
    return origin.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                           QUrl::RemoveUserInfo)
        .toString(QUrl::FullyEncoded);
}

QString scriptString(const QString& text) {
    // A JSON string is a JavaScript string literal.
    const auto array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // Takes the array's brackets off and keeps the quotes: ["a"] becomes "a".
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace

QString appBadgeScript(const QUrl& crmOrigin) {
    // arg() applies to the short literal alone, so percent signs in the script text stay
    // untouched.
    return QString::fromUtf8(generated::kAppBadgeScript) + QStringLiteral("(%1, %2);\n")
        .arg(scriptString(originText(crmOrigin)),
             scriptString(QString::fromLatin1(kAppBadgeHandlerName)));
}

std::optional<AppBadge> appBadgeFromMessage(const OrderedJson& arguments) {
    if (!arguments.is_array() || arguments.size() != 1 || !arguments[0].is_object()) {
        return std::nullopt;
    }
    const auto& call = arguments[0];
    // A mark of false falls through and is refused below for lacking a count.
    if (call.size() == 1 && call.contains("mark") && call["mark"] == true) {
        return AppBadge{.kind = AppBadge::Kind::Mark};
    }
    if (call.size() != 1 || !call.contains("count")) {
        return std::nullopt;
    }
    const auto& value = call["count"];
    // Negative numbers must go before the unsigned read below, which would turn -1 into a huge
    // count. A number held as floating point is refused even when whole.
    if (!value.is_number_integer() || (!value.is_number_unsigned() && value.get<std::int64_t>() < 0)) {
        return std::nullopt;
    }
    const auto count = value.get<std::uint64_t>();
    if (count > kLargestCount) {
        return std::nullopt;
    }
    // Zero gives the default badge, not a Count of 0.
    if (count == 0) {
        return AppBadge{};
    }
    return AppBadge{.kind = AppBadge::Kind::Count, .count = count};
}

} // namespace mivo
