/*
 * Renders a page whose script installs the beforeunload handler on the first input, so an
 * untouched note can be left without a question. Deleting the text again does not remove the
 * handler.
 */
#include "unsaved_changes_page.h"

#include "html_text.h"

namespace devserver {
namespace {

constexpr std::string_view kBody = R"html(
<h1>Follow-up note</h1>
<section class="panel">
<p><textarea id="note" rows="3" cols="60" placeholder="Type the follow-up"></textarea></p>
</section>
<script>
document.getElementById('note').addEventListener('input', () => {
  window.onbeforeunload = event => { event.preventDefault(); event.returnValue = ''; };
});
</script>
)html";

} // namespace

std::string unsavedChangesPage() {
    PageFrame frame;
    frame.title = "Mivo CRM - Follow-up note";
    frame.body = std::string(kBody);
    return renderPage(frame);
}

} // namespace devserver
