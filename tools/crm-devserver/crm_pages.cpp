/*
 * Builds the HTML of the CRM pages as strings. Each builder fills a PageFrame with title, head
 * extras and body, and renderPage turns it into the finished document. Signed-in pages are chosen
 * by name in crmPage and start from a shared frame, while the error, slow and echo pages go
 * through simplePage. The signed-in pages differ mainly in how they offer the API token: by script
 * variable, by meta tag or as blanks.
 */
#include "crm_pages.h"

#include "html_text.h"
#include "test_widgets.h"

namespace devserver {
namespace {

// The statement has no quotes of its own around the value; scriptStringLiteral has to supply them
// along with the escaping.
std::string tokenScript(const std::string& value) {
    return "<script>window.API_TOKEN = " + scriptStringLiteral(value) + ";</script>\n";
}

// The value stands inside a double-quoted attribute, so it needs HTML escaping and not the script
// form used above.
std::string tokenMeta(const std::string& value) {
    return "<meta name=\"api-token\" content=\"" + escapeHtml(value) + "\">\n";
}

// Sets what the signed-in pages have in common. Title, head extras and body are left to the
// caller, and the path should be the address the page is served under.
PageFrame signedInFrame(const CrmPageContext& context, std::string path) {
    PageFrame frame;
    frame.signedIn = true;
    frame.userName = context.userName;
    frame.activePath = std::move(path);
    return frame;
}

constexpr std::string_view kDashboardCards = R"html(
<div class="cards">
  <div class="card"><div class="figure">12</div><div class="label">New leads today</div></div>
  <div class="card"><div class="figure">5</div><div class="label">Follow-ups due</div></div>
  <div class="card"><div class="figure">3</div><div class="label">Open tasks</div></div>
  <div class="card"><div class="figure">96%</div><div class="label">Attendance this week</div></div>
</div>
)html";

constexpr std::string_view kLeadsTable = R"html(
<section class="panel">
<table id="leads-table">
<tr><th>Name</th><th>City</th><th>Stage</th><th>Phone</th></tr>
<tr><td>आशा शर्मा</td><td>Jaipur</td><td>New</td><td>+91 98290 00001</td></tr>
<tr><td>Rohan Mehta</td><td>Pune</td><td>Contacted</td><td>+91 98220 00002</td></tr>
<tr><td>सुनील वर्मा</td><td>Lucknow</td><td>Qualified</td><td>+91 94150 00003</td></tr>
</table>
</section>
)html";

std::string dashboard(const CrmPageContext& context) {
    auto frame = signedInFrame(context, "/crm/home");
    frame.title = "Mivo CRM - Dashboard";
    frame.headExtras = tokenScript(context.token);
    // The card markup is a string_view, which cannot be added to a string with +, hence the
    // explicit conversion.
    frame.body =
        "<h1>Dashboard</h1>\n" + std::string(kDashboardCards) + testWidgets(context.otherOrigin);
    return renderPage(frame);
}

std::string leads(const CrmPageContext& context) {
    auto frame = signedInFrame(context, "/crm/leads");
    frame.title = "लीड सूची";
    // Here the page token goes into the meta tag, where the dashboard puts it into the script
    // variable.
    frame.headExtras = tokenMeta(context.token) + tokenScript("");
    frame.body =
        "<h1>लीड सूची (Leads)</h1>\n" + std::string(kLeadsTable) + testWidgets(context.otherOrigin);
    return renderPage(frame);
}

std::string blankToken(const CrmPageContext& context) {
    auto frame = signedInFrame(context, "/crm/blank-token");
    frame.title = "Mivo CRM - Blank token";
    // Three spaces: a token that is present and not empty, yet has no usable character. The real
    // token of the context is not put on this page.
    frame.headExtras = tokenScript("   ");
    frame.body = "<h1>Blank token</h1>\n<p>This page offers a token of only spaces.</p>\n" +
                 testWidgets(context.otherOrigin);
    return renderPage(frame);
}

std::string emptyTitle(const CrmPageContext& context) {
    // The title is deliberately not assigned on this page, unlike on its neighbours; adding one
    // would defeat its purpose.
    auto frame = signedInFrame(context, "/crm/empty-title");
    frame.headExtras = tokenScript(context.token);
    frame.body = "<h1>Untitled page</h1>\n<p id=\"plain-text\">This page has an empty title.</p>";
    return renderPage(frame);
}

// Sub-resources that fail, on a page that itself loads fine.
std::string brokenResources(const CrmPageContext& context) {
    auto frame = signedInFrame(context, "/crm/broken-resources");
    frame.title = "Mivo CRM - Broken resources";
    // The kind parameter gives each failing resource an address of its own, so that the failures
    // can be told apart. Style sheet and image ask for a 404, script and frame for a 500.
    frame.headExtras = tokenScript(context.token) +
                       "<link rel=\"stylesheet\" href=\"/status/404?kind=style\">\n"
                       "<script src=\"/status/500?kind=script\"></script>\n";
    frame.body = "<h1>Broken resources</h1>\n"
                 "<p>The image, style sheet and script of this page fail to load.</p>\n"
                 "<img id=\"broken-image\" src=\"/status/404?kind=image\" alt=\"missing image\">\n"
                 "<iframe id=\"broken-frame\" src=\"/status/500?kind=frame\" "
                 "title=\"failing frame\"></iframe>";
    return renderPage(frame);
}

// The body is inserted as HTML, so callers escape any outside text before they pass it. The frame
// is not marked as signed in.
std::string simplePage(const std::string& title, const std::string& body) {
    PageFrame frame;
    frame.title = title;
    frame.body = body;
    return renderPage(frame);
}

} // namespace

std::string loginPage(const std::string& errorText) {
    PageFrame frame;
    frame.title = "Mivo CRM - Sign in";
    frame.body = R"html(<form class="login" id="login-form" method="post" action="/login">
<h1>Sign in to Mivo CRM</h1>
)html";
    // Without an error text the paragraph is left out altogether, so the presence of #login-error
    // tells a failed sign-in from a first visit.
    if (!errorText.empty()) {
        frame.body += "<p class=\"error\" id=\"login-error\">" + escapeHtml(errorText) + "</p>\n";
    }
    frame.body += R"html(<label for="user">User name</label>
<input type="text" id="user" name="user" autocomplete="username" autofocus>
<label for="password">Password</label>
<input type="password" id="password" name="password" autocomplete="current-password">
<button type="submit" id="sign-in">Sign in</button>
<p class="muted">Stand-in CRM server for development: any user name is accepted.</p>
</form>)html";
    return renderPage(frame);
}

// The names compared here must agree with the paths the builders hand to signedInFrame: "leads"
// goes with "/crm/leads". A new page needs both.
std::optional<std::string> crmPage(const std::string& name, const CrmPageContext& context) {
    if (name == "home") {
        return dashboard(context);
    }
    if (name == "leads") {
        return leads(context);
    }
    if (name == "blank-token") {
        return blankToken(context);
    }
    if (name == "empty-title") {
        return emptyTitle(context);
    }
    if (name == "broken-resources") {
        return brokenResources(context);
    }
    return std::nullopt;
}

std::string foreignTokenPage() {
    PageFrame frame;
    frame.title = "Partner portal";
    // Offers the foreign token in both forms, so a reader of either the script variable or the
    // meta tag will find it.
    frame.headExtras = tokenScript("foreign-page-token") + tokenMeta("foreign-page-token");
    frame.body = "<h1>Partner portal</h1>\n<p>A page of another origin. It offers a token of its "
                 "own, which the desktop application must not send to the CRM server.</p>\n" +
                 mediaWidget();
    return renderPage(frame);
}

std::string statusPage(int status) {
    // The code is a number turned into digits, so it can go into the markup without escaping.
    const auto code = std::to_string(status);
    return simplePage("Error " + code,
                      "<h1>Error " + code + "</h1>\n<p id=\"status-code\">" + code + "</p>");
}

std::string slowPage(long long millis) {
    const auto text = std::to_string(millis);
    return simplePage("Slow page", "<h1>Slow page</h1>\n<p id=\"slow-result\">Answered after " +
                                       text + " ms.</p>");
}

std::string stopsItselfPage() {
    // The image asks for an answer after 5000 ms and the script stops loading after 300 ms, so the
    // stop falls well within the wait.
    return simplePage("Stops itself",
                      "<h1>Stops itself</h1>\n<img id=\"slow-image\" src=\"/slow?ms=5000\">\n"
                      "<script>setTimeout(() => window.stop(), 300);</script>");
}

std::string echoPage(const std::string& path) {
    // The path comes from the request and may contain markup characters, so the heading escapes
    // it.
    return simplePage(path, "<h1>" + escapeHtml(path) + "</h1>");
}

std::string notFoundPage() {
    return simplePage("Page not found", "<h1>Page not found</h1>\n<p><a href=\"/crm/home\">Back "
                                        "to the dashboard</a></p>");
}

} // namespace devserver
