/*
 * Builds one static page whose inline script copies the names of chosen or dropped files into the
 * page; renderPage adds the frame, without navigation since signedIn stays false.
 */
#include "file_drop_page.h"

#include "html_text.h"

namespace devserver {
namespace {

// Browsers refuse a drop unless dragover is cancelled, and cancelling drop keeps them from opening
// the file in place of the page. Names go in through textContent, so markup in a file name shows
// as text, and an empty list reads 'none'.
constexpr std::string_view kBody = R"html(
<h1>Attach files</h1>
<section class="panel">
<p><label for="upload">Quotation</label>
  <input id="upload" type="file" multiple>
  Chosen: <span id="upload-names" class="result">none</span></p>
<div id="drop-zone" style="border: 2px dashed #0A4D2F; border-radius: 8px; padding: 32px;
     margin: 16px 0; text-align: center;">Drop visit photos here
  <div>Dropped: <span id="dropped-names" class="result">none</span></div></div>
<p id="plain-area" style="padding: 48px 0;">Notes about the visit. This text takes no drop.</p>
</section>
<script>
function names(files) { return Array.from(files, f => f.name).join(', ') || 'none'; }
document.getElementById('upload').addEventListener('change', e => {
  document.getElementById('upload-names').textContent = names(e.target.files);
});
const zone = document.getElementById('drop-zone');
zone.addEventListener('dragover', e => { e.preventDefault(); });
zone.addEventListener('drop', e => {
  e.preventDefault();
  document.getElementById('dropped-names').textContent = names(e.dataTransfer.files);
});
</script>
)html";

} // namespace

std::string fileDropPage() {
    PageFrame frame;
    frame.title = "Mivo CRM - Attach files";
    frame.body = std::string(kBody);
    return renderPage(frame);
}

} // namespace devserver
