/*
 * Builds three pages that exercise features of the desktop window: notifications, text search with
 * downloads and typing, and the Cache-Control header of a request. The larger markup and the
 * scripts are constants, and the functions at the end put them into a PageFrame and render it. The
 * scripts write their results into elements with fixed ids, where a test or a person can read
 * them.
 */
#include "desktop_pages.h"

#include "html_text.h"

namespace devserver {
namespace {

// A green disc, 48 pixels square.
constexpr std::string_view kIcon =
    "data:image/"
    "png;base64,"
    "iVBORw0KGgoAAAANSUhEUgAAADAAAAAwCAYAAABXAvmHAAAAl0lEQVR42u3awQ2AMAwEwfRBSRRF6dABwshOfJeNxH/"
    "nEQlsxuCYn+M6b5nQ6CMZ3QKTGT4dUhlfjpgRX4KYGZ4OWRmfgpAGdIj/jegUH0Z0jA8hpAGd4z8hAKwEKMS/"
    "IgAAACAMUIq3QHAHAABwBPA6DWCDz8o9phLycyGLyRzDXUbs4osOdmS2W0qLPbHNpt7qX4lV5wE0FzS60oKjHgAAAABJRU"
    "5ErkJggg==";

// The script expects the constant ICON, which notificationsPage defines in the head. Each button
// asks for permission first and does nothing more unless it is granted. The first two buttons
// share the tag lead-42, so the second notification replaces the first. The variable last holds
// just the newest notification, the one the close button acts on.
constexpr std::string_view kNotificationsBody = R"html(
<h1>Notifications</h1>
<section class="panel">
<div class="row">
  <button id="notify" type="button" onclick="notify('lead-42', 'New lead assigned', 'Rohan Mehta, Pune: call back today', true)">New lead</button>
  <button id="notify-update" type="button" onclick="notify('lead-42', 'Lead updated', 'Rohan Mehta, Pune: moved to Contacted', true)">Update that notification</button>
  <button id="notify-plain" type="button" class="secondary" onclick="notify('', 'Task due', 'Call <b>आशा</b> & note it', false)">Task due (no icon, no tag)</button>
  <button id="close-last" type="button" class="secondary" onclick="if (last) last.close()">Close the last one</button>
</div>
<p>Permission: <span id="permission" class="result">not asked</span>
 Shown: <span id="shown" class="result">0</span>
 Clicked: <span id="clicked" class="result">none</span>
 Closed: <span id="closed" class="result">0</span></p>
</section>
<script>
let last = null;
function setText(id, text) { document.getElementById(id).textContent = text; }
function bump(id) { setText(id, String(Number(document.getElementById(id).textContent) + 1)); }
async function notify(tag, title, body, withIcon) {
  const permission = await Notification.requestPermission();
  setText('permission', permission);
  if (permission !== 'granted') return;
  const options = {body: body};
  if (tag) options.tag = tag;
  if (withIcon) options.icon = ICON;
  const notification = new Notification(title, options);
  notification.onshow = () => bump('shown');
  notification.onclick = () => setText('clicked', title);
  notification.onclose = () => bump('closed');
  last = notification;
}
</script>
)html";

// Must contain "follow-up" exactly once, since the number of these paragraphs is the number of
// matches the page promises.
std::string followUpParagraph(int number) {
    return "<p class=\"note\" id=\"note-" + std::to_string(number) + "\">Note " +
           std::to_string(number) +
           ": the customer asked for a follow-up call about the quotation.</p>\n";
}

// Must not contain "follow-up", or the match count would be wrong. The text is long so that the
// matches lie far apart.
std::string fillerParagraph(int number) {
    return "<p>Visit log " + std::to_string(number) +
           ": met the purchase team, shared the brochure, discussed delivery dates and "
           "payment terms; next steps agreed with the branch manager.</p>\n";
}

// The key handler accepts "F" too, which arrives with Shift or Caps Lock. It calls preventDefault
// to claim the shortcut and records the press in #page-find. This text must also stay free of the
// search phrase.
constexpr std::string_view kFindTop = R"html(
<h1>Visit notes</h1>
<section class="panel">
<div class="row">
  <a id="download-ok" href="/files/leads-export.csv">Download leads (CSV)</a>
  <a id="download-broken" href="/files/broken-export.csv">Download that breaks off</a>
</div>
<p><textarea id="notes" rows="3" cols="60" placeholder="Type a note"></textarea></p>
<p>Page's own Ctrl+F: <span id="page-find" class="result">not pressed</span></p>
</section>
<script>
document.addEventListener('keydown', event => {
  if (event.ctrlKey && (event.key === 'f' || event.key === 'F')) {
    event.preventDefault();
    document.getElementById('page-find').textContent = 'pressed';
  }
});
</script>
)html";

} // namespace

std::string requestHeadersPage(const std::string& cacheControl) {
    PageFrame frame;
    frame.title = "Mivo CRM - Request headers";
    // The header value comes from the client and is escaped. An absent header reaches this
    // function as an empty string and is shown as "(none)".
    frame.body = "<h1>Request headers</h1>\n<p>Cache-Control: <span id=\"cache-control\">" +
                 escapeHtml(cacheControl.empty() ? "(none)" : cacheControl) + "</span></p>\n";
    return renderPage(frame);
}

std::string notificationsPage() {
    PageFrame frame;
    frame.title = "Mivo CRM - Notifications";
    // Runs in the head, so ICON exists before any button of the body can be pressed.
    frame.headExtras = "<script>const ICON = " + scriptStringLiteral(kIcon) + ";</script>\n";
    frame.body = std::string(kNotificationsBody);
    return renderPage(frame);
}

std::string findTextPage() {
    PageFrame frame;
    frame.title = "Mivo CRM - Visit notes";
    frame.body = std::string(kFindTop);
    constexpr int kFillersBetween = 6;
    for (int note = 1; note <= kFollowUpCount; ++note) {
        for (int filler = 0; filler < kFillersBetween; ++filler) {
            // Numbers the fillers on across the notes: note 1 gets 1 to 6, note 2 starts at (2 -
            // 1) * 6 + 0 + 1 = 7, and note 12 ends at 72.
            frame.body += fillerParagraph((note - 1) * kFillersBetween + filler + 1);
        }
        frame.body += followUpParagraph(note);
    }
    return renderPage(frame);
}

} // namespace devserver
