/*
 * Builds a page of editable fields, links and an image, passing its body through renderPage. The
 * image is embedded as a data URL, so showing it needs no further request.
 */
#include "writing_page.h"

#include "html_text.h"

namespace devserver {
namespace {

// A green disc, 48 pixels square.
constexpr std::string_view kImage =
    "data:image/"
    "png;base64,"
    "iVBORw0KGgoAAAANSUhEUgAAADAAAAAwCAYAAABXAvmHAAAAl0lEQVR42u3awQ2AMAwEwfRBSRRF6dABwshOfJeNxH/"
    "nEQlsxuCYn+M6b5nQ6CMZ3QKTGT4dUhlfjpgRX4KYGZ4OWRmfgpAGdIj/jegUH0Z0jA8hpAGd4z8hAKwEKMS/"
    "IgAAACAMUIq3QHAHAABwBPA6DWCDz8o9phLycyGLyRzDXUbs4osOdmS2W0qLPbHNpt7qX4lV5wE0FzS60oKjHgAAAABJRU"
    "5ErkJggg==";

// Numbers the lines from 1 to kLongNotesLines, so any position in the long textarea can be
// recognised by its text, from "Call 1:" to "Call 2000:". Each line ends in a newline, the last
// one too.
std::string longNotes() {
    std::string text;
    for (int line = 1; line <= kLongNotesLines; ++line) {
        text += "Call " + std::to_string(line) +
                ": discussed the quotation, delivery dates and payment terms with the buyer.\n";
    }
    return text;
}

} // namespace

std::string writingPage(const std::string& otherOrigin) {
    PageFrame frame;
    frame.title = "Mivo CRM - Call notes";
    // Adjacent literals are joined at compile time; only the origin, image and notes are added at
    // run time. The origin and notes are escaped because they land in an attribute and in a
    // textarea. The summary div starts empty, so its min-height is what leaves an area to click.
    frame.body = "<h1 id=\"heading\">Call notes</h1>\n"
                 "<section class=\"panel\">\n"
                 "<p id=\"intro\">Write down what the customer said after every call.</p>\n"
                 "<p><textarea id=\"notes\" rows=\"4\" cols=\"60\"></textarea></p>\n"
                 "<p><input id=\"subject\" type=\"text\" size=\"40\"></p>\n"
                 "<div id=\"summary\" contenteditable=\"true\" "
                 "style=\"border:1px solid #999;min-height:2em\"></div>\n"
                 "<p><a id=\"crm-link\" href=\"/crm/leads\">Leads</a> "
                 "<a id=\"other-link\" href=\"" +
                 escapeHtml(otherOrigin) + "/public/writing\">Price list elsewhere</a></p>\n"
                 "<p><img id=\"picture\" alt=\"green disc\" width=\"48\" height=\"48\" src=\"" +
                 std::string(kImage) + "\"></p>\n"
                 "<p><textarea id=\"long-notes\" rows=\"20\" cols=\"90\">" +
                 escapeHtml(longNotes()) + "</textarea></p>\n"
                 "</section>\n";
    return renderPage(frame);
}

} // namespace devserver
