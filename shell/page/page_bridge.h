#pragma once

#include "activity_event.h"
#include "web_view_handle.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace mivo {

// The name under which page scripts reach the shell's page event handler.
inline constexpr char kPageEventHandlerName[] = "mivoCrmDesktopEvent";
// The record of page calls given up because the page called faster than the shell answered;
// its field "count" says how many.
inline constexpr char kPageMessagesDroppedType[] = "page_messages_dropped";

// Installs the tracker in the document shown now; a second installation in the same document
// does nothing. A refused evaluation passes on as WebViewError.
QCoro::Task<> injectTracker(WebViewHandle& view);

// What the token probe found in the page: a token, and the page's own URL and title (each
// null when the page left it out).
struct TokenProbe {
    QString token;
    OrderedJson url;
    OrderedJson title;
};

// Runs the token probe in the page shown now. Nothing when the page offers no token or the
// answer is malformed; a refused evaluation passes on as WebViewError.
QCoro::Task<std::optional<TokenProbe>> readTokenProbe(WebViewHandle& view);

// Installs the tracker and runs the token probe in one evaluation. The tracker's messages
// leave the page before the evaluation's answer does.
QCoro::Task<std::optional<TokenProbe>> injectTrackerAndReadTokenProbe(WebViewHandle& view);

// A token that can travel as a bearer credential in an HTTP header: visible ASCII without
// spaces, at most kMaximumTokenLength characters. Anything else could end the header line.
inline constexpr qsizetype kMaximumTokenLength = 4096;
bool isUsableBearerToken(const QString& token);

// The probe's answer (JSON text, or a map) read as a token; nothing when there is none or it
// is not a usable bearer credential.
std::optional<TokenProbe> tokenProbeFromResult(const OrderedJson& result);

// The fields of the "session" record for a token found in the page; never the token itself.
OrderedJson sessionFields(const TokenProbe& probe);

// The page's title, cut to the title's limit; empty text for an untitled page, nothing when
// the page gave no value.
QCoro::Task<std::optional<QString>> readPageTitle(WebViewHandle& view);

// What a page message records: the map it sent first, held to a page's bounds, or nothing for
// any other call.
std::optional<OrderedJson> pageMessageFields(const OrderedJson& arguments);

// The reply every page message gets.
OrderedJson pageMessageReply();

} // namespace mivo
