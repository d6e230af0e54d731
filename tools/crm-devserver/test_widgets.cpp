/*
 * Assembles an HTML fragment of buttons, links, dialogs and device prompts for tests to click. The
 * markup lives in constant pieces, some of which stop in the middle of an element; testWidgets
 * joins them in a fixed order and fills the gaps with a generated label and a link that depends on
 * the caller's origin. The scripts write outcomes into result elements by id, so ids must stay
 * unique within the page.
 */
#include "test_widgets.h"

#include "html_text.h"

namespace devserver {
namespace {

// Two hundred characters, so that a cut after 120 shows exactly where it happened.
std::string longLabel() {
    // Twenty rounds of ten digits give exactly 200, and the padding makes 206. The last digit kept
    // shows whether spaces were trimmed first: 120 characters of the trimmed text end in 9, while
    // 120 counted with the leading spaces hold 117 digits and end in 6.
    std::string text;
    while (text.size() < 200) {
        text += "0123456789";
    }
    return "   " + text + "   ";
}

// Ends inside the open long-label button, whose text testWidgets appends next. The targets differ
// in where their label comes from: element text, an input's value, or only the aria-label on
// open-filters. A click on the star lands on the inner span rather than on the button itself.
// Returning false from onsubmit keeps the form from navigating away.
constexpr std::string_view kClickTargets = R"html(
<section class="panel" id="click-targets">
<h2>Quick actions</h2>
<div class="row">
  <button id="save-lead" type="button"><span class="icon" id="save-lead-icon">★</span> Save lead</button>
  <form id="follow-up-form" onsubmit="return false;"><input type="submit" id="submit-follow-up" value="Submit follow-up"></form>
  <div role="button" id="open-filters" class="icon-button" aria-label="Open filters" tabindex="0"></div>
  <button id="open-window" type="button" class="secondary" onclick="window.open('/crm/leads')">Open leads in a new window</button>
</div>
<div class="row"><button id="long-label" type="button" class="secondary long-label">)html";

// Closes the long-label button first, so it must directly follow the label. The other long labels
// sit in value and aria-label, padded with spaces too, and plain-text is the counterexample that
// is no click target.
constexpr std::string_view kClickTargetsEnd = R"html(</button></div>
<div class="row">
  <form onsubmit="return false;"><input type="submit" id="long-value" class="long-label" value="     ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQR     "></form>
  <div role="button" id="long-aria" class="icon-button" tabindex="0" aria-label="     ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQR     "></div>
</div>
<p id="plain-text">Plain text: this paragraph is neither a link nor a button.</p>
</section>
)html";

// Leaves its last row open for the link that testWidgets inserts. URL schemes ignore letter case,
// so the upper-case WHATSAPP link has to be treated like a lower-case one.
constexpr std::string_view kLinksStart = R"html(
<section class="panel" id="links">
<h2>Contact and links</h2>
<div class="row">
  <a id="link-tel" href="tel:+911234567890">Call +91 12345 67890</a>
  <a id="link-mailto" href="mailto:sales@example.com">Mail sales@example.com</a>
  <a id="link-whatsapp" href="WHATSAPP:+911234567890">WhatsApp (upper-case scheme)</a>
  <a id="link-whatsapp-lower" href="whatsapp://send?phone=911234567890">WhatsApp chat</a>
  <a id="link-sms" href="sms:+911234567890">Send SMS</a>
  <a id="link-geo" href="geo:28.6139,77.2090">Office on the map</a>
  <a id="link-market" href="market://details?id=com.mivo.crm">Store page</a>
  <a id="link-intent" href="intent://scan/#Intent;scheme=zxing;package=com.google.zxing.client.android;end">Scanner app</a>
  <a id="link-unknown-scheme" href="ms-settings:display">Unknown scheme</a>
</div>
<div class="row">
  <a id="link-web-site" href="https://www.example.com/">Another web site (https)</a>
)html";

// Closes the row and section opened by kLinksStart. Its paths are relative to the host, so these
// links stay on whichever origin served the page.
constexpr std::string_view kLinksEnd = R"html(
  <a id="link-new-window" href="/crm/leads" target="_blank">Leads in a new window</a>
  <a id="link-download" href="/files/leads-export.csv">Download leads (CSV)</a>
  <a id="link-notifications" href="/public/notifications">Notifications</a>
  <a id="link-find-text" href="/public/find-text">Visit notes (long page)</a>
</div>
</section>
)html";

// The two buttons fail along different paths: the throw raises the window's error event, the
// rejection without a handler raises unhandledrejection.
constexpr std::string_view kPageFaults = R"html(
<section class="panel" id="page-faults">
<h2>Page faults</h2>
<div class="row">
  <button id="throw-error" type="button" class="secondary" onclick="throw new Error('Deliberate test error')">Throw a script error</button>
  <button id="reject-promise" type="button" class="secondary" onclick="Promise.reject(new Error('Deliberate rejection'))">Reject a promise</button>
</div>
</section>
)html";

// alert, confirm and prompt block the script, so dialog-result changes only after the dialog
// closes; a cancelled prompt reads "prompt: null". callHost shows "no bridge" where
// window.host_webview is absent, and otherwise the reply as JSON, so a text reply appears in
// quotes.
constexpr std::string_view kBrowserFeatures = R"html(
<section class="panel" id="browser-features">
<h2>Browser features</h2>
<div class="row">
  <button id="show-alert" type="button" class="secondary" onclick="alert('Lead saved'); setResult('dialog-result', 'alert closed')">Alert</button>
  <button id="show-confirm" type="button" class="secondary" onclick="setResult('dialog-result', 'confirm: ' + confirm('Delete this lead?'))">Confirm</button>
  <button id="show-prompt" type="button" class="secondary" onclick="setResult('dialog-result', 'prompt: ' + prompt('Lead name?', 'Asha'))">Prompt</button>
  <button id="print-page" type="button" class="secondary" onclick="window.print(); setResult('dialog-result', 'print returned')">Print</button>
  <span id="dialog-result" class="result">none</span>
</div>
<div class="row">
  <input type="file" id="upload-file" onchange="setResult('upload-result', this.files.length ? this.files[0].name + ' (' + this.files[0].size + ' bytes)' : 'none')">
  <span id="upload-result" class="result">none</span>
</div>
<div class="row">
  <button id="handler-text" type="button" class="secondary" onclick="callHost('plain text message')">Send text to the host</button>
  <button id="handler-map" type="button" class="secondary" onclick="callHost({note: 'from page', count: 2})">Send a map without type</button>
  <span id="handler-result" class="result">none</span>
</div>
</section>
<script>
function setResult(id, text) { document.getElementById(id).textContent = text; }
function callHost(argument) {
  const bridge = window.host_webview;
  if (!bridge || !bridge.callHandler) { setResult('handler-result', 'no bridge'); return; }
  bridge.callHandler('mivoCrmDesktopEvent', argument).then(
    reply => setResult('handler-result', JSON.stringify(reply)),
    error => setResult('handler-result', 'error: ' + error));
}
</script>
)html";

// Writes "asking" before the request, so a prompt still open can be told from an outcome. Track
// kinds are sorted to give a stable "granted: audio,video", and the tracks are stopped at once to
// release the devices.
constexpr std::string_view kMediaWidget = R"html(
<section class="panel" id="devices">
<h2>Camera and microphone</h2>
<div class="row">
  <button id="ask-media" type="button" onclick="askMedia()">Use camera and microphone</button>
  <span id="media-result" class="result">not asked</span>
</div>
<p class="muted">A refusal shows "error: NotAllowedError"; a grant without devices shows another error name.</p>
</section>
<script>
async function askMedia() {
  const out = document.getElementById('media-result');
  out.textContent = 'asking';
  try {
    if (!navigator.mediaDevices || !navigator.mediaDevices.getUserMedia) {
      out.textContent = 'unavailable';
      return;
    }
    const stream = await navigator.mediaDevices.getUserMedia({video: true, audio: true});
    out.textContent = 'granted: ' + stream.getTracks().map(t => t.kind).sort().join(',');
    stream.getTracks().forEach(t => t.stop());
  } catch (e) {
    out.textContent = 'error: ' + e.name;
  }
}
</script>
)html";

} // namespace

// testWidgets already contains this fragment; a page using both would repeat the media-result id.
std::string mediaWidget() {
    return std::string(kMediaWidget);
}

std::string testWidgets(const std::string& otherOrigin) {
    std::string html(kClickTargets);
    html += longLabel();
    html += kClickTargetsEnd;
    html += kLinksStart;
    // The origin goes into a quoted attribute, hence the escaping. It must have no trailing slash,
    // since the path appended here starts with one.
    html += "  <a id=\"link-other-origin\" href=\"" + escapeHtml(otherOrigin) +
            "/public/foreign-token\">The same server under another origin</a>";
    html += kLinksEnd;
    html += kPageFaults;
    html += kMediaWidget;
    html += kBrowserFeatures;
    return html;
}

} // namespace devserver
