// The context menu's entries for each kind of spot in a CRM page.
#include "context_menu_entries.h"

#include <gtest/gtest.h>

namespace mivo {
namespace {

// Must stay above the constants below: they call field() and page() while they are initialised,
// and objects in one source file are initialised in the order they are defined.
const QUrl kCrm(QStringLiteral("https://crm.example.com"));

// The entries as one line: "|" between entries, "-" a separator, "(off)" a disabled entry.
std::string shown(const std::vector<ContextMenuEntry>& entries) {
    QStringList parts;
    for (const auto& entry : entries) {
        if (entry.action == ContextMenuAction::Separator) {
            parts.push_back(QStringLiteral("-"));
        } else {
            // The mark follows the text directly, so a disabled Redo reads "Redo(off)" and a row
            // checks text, order and state in one comparison.
            parts.push_back(entry.text + (entry.enabled ? QString() : QStringLiteral("(off)")));
        }
    }
    return parts.join(QLatin1Char('|')).toStdString();
}

// An editable spot with nothing selected and nothing to undo. Cut, copy, undo and redo keep their
// defaults, which the rows show as "(off)".
ContextMenuFacts field() {
    ContextMenuFacts facts;
    facts.editable = true;
    facts.canPaste = true;
    facts.canSelectAll = true;
    facts.crmOrigin = kCrm;
    return facts;
}

// A spot that is not editable and has no link, image or selection. The helpers below each add the
// one fact they are about.
ContextMenuFacts page() {
    ContextMenuFacts facts;
    facts.crmOrigin = kCrm;
    return facts;
}

struct MenuCase {
    const char* name;
    ContextMenuFacts facts;
    const char* entries;
};

// GoogleTest finds this overload by argument lookup and prints the row's name on a failure instead
// of the bytes of the struct.
void PrintTo(const MenuCase& row, std::ostream* out) {
    *out << row.name;
}

class ContextMenuEntries : public ::testing::TestWithParam<MenuCase> {};

TEST_P(ContextMenuEntries, AreThoseOfTheSpot) {
    const auto entries = contextMenuEntries(GetParam().facts);
    EXPECT_EQ(shown(entries), GetParam().entries);
    for (const auto& entry : entries) {
        // Nothing that would leave the CRM's control or lead nowhere.
        for (const char* banned : {"source", "Save", "Inspect", "new window"}) {
            // The match is case-sensitive, so "Save" is caught but "save" would pass. A new banned
            // word has to be spelled as the menu would show it.
            EXPECT_FALSE(entry.text.contains(QLatin1String(banned))) << entry.text.toStdString();
        }
    }
}

// A lambda called on the spot lets the constant be built in steps. Undo is switched on here and
// Redo is not, so the row tells the two apart.
const ContextMenuFacts kMisspelt = [] {
    auto facts = field();
    facts.misspelledWord = QStringLiteral("qoutation");
    facts.suggestions = {QStringLiteral("quotation"), QStringLiteral("quotations")};
    facts.canUndo = true;
    return facts;
}();

// With no suggestions the menu holds a disabled line in their place, and the word can still be
// added to the dictionary.
const ContextMenuFacts kMisspeltWithoutSuggestions = [] {
    auto facts = field();
    facts.misspelledWord = QStringLiteral("xqzv");
    return facts;
}();

// Seven suggestions for a menu that takes five: the expected row ends them at "eh", so "meh" and
// "heh" are dropped and the given order is kept.
const ContextMenuFacts kManySuggestions = [] {
    auto facts = field();
    facts.misspelledWord = QStringLiteral("teh");
    facts.suggestions = {"the", "tea", "ten", "tel", "eh", "meh", "heh"};
    return facts;
}();

// The ampersand must reach the search entry single and unescaped. Pasting is off here, which
// disables both paste entries but leaves them in the menu.
const ContextMenuFacts kSelectionInField = [] {
    auto facts = field();
    facts.selectedText = QStringLiteral("price & tax");
    facts.canCut = true;
    facts.canCopy = true;
    facts.canRedo = true;
    facts.canPaste = false;
    return facts;
}();

ContextMenuFacts link(const char* url) {
    auto facts = page();
    facts.linkUrl = QUrl(QString::fromLatin1(url));
    return facts;
}

// Both facts hold at once, so the row expects the link's entries first, then a separator, then the
// image's entry.
const ContextMenuFacts kImageInForeignLink = [] {
    auto facts = link("https://maps.example.org/pune");
    facts.onImage = true;
    return facts;
}();

const ContextMenuFacts kImage = [] {
    auto facts = page();
    facts.onImage = true;
    return facts;
}();

// Text selected outside a field. A selection of nothing but white space counts as none, and the
// row for it gets Back, Forward and Reload.
ContextMenuFacts selection(const char* text) {
    auto facts = page();
    facts.selectedText = QString::fromUtf8(text);
    return facts;
}

const ContextMenuFacts kHistoryBehind = [] {
    auto facts = page();
    facts.canGoBack = true;
    return facts;
}();

// The row names contain spaces, which test names may not, so the suite keeps its default
// numbering. The link into the CRM differs from kCrm in letter case and spells out port 443, the
// default for https, yet counts as the same origin and gets no "Open in browser". A mail link gets
// none either. The long selection is shown as its first 22 characters and an ellipsis, with no
// space between them.
INSTANTIATE_TEST_SUITE_P(
    Spots, ContextMenuEntries,
    ::testing::Values(
        MenuCase{"misspelt word", kMisspelt,
                 "quotation|quotations|Add to dictionary|-|Undo|Redo(off)|-|Cut(off)|Copy(off)|"
                 "Paste|Paste as plain text|-|Select all"},
        MenuCase{"misspelt word without suggestions", kMisspeltWithoutSuggestions,
                 "No suggestions(off)|Add to dictionary|-|Undo(off)|Redo(off)|-|Cut(off)|"
                 "Copy(off)|Paste|Paste as plain text|-|Select all"},
        MenuCase{"five suggestions at most", kManySuggestions,
                 "the|tea|ten|tel|eh|Add to dictionary|-|Undo(off)|Redo(off)|-|Cut(off)|"
                 "Copy(off)|Paste|Paste as plain text|-|Select all"},
        MenuCase{"correct word in an empty clipboard's field",
                 [] {
                     // With nothing to paste or select, the entries stay in their places as
                     // disabled ones, so the menu of a field keeps its shape.
                     auto facts = field();
                     facts.canPaste = false;
                     facts.canSelectAll = false;
                     return facts;
                 }(),
                 "Undo(off)|Redo(off)|-|Cut(off)|Copy(off)|Paste(off)|Paste as plain text(off)|-|"
                 "Select all(off)"},
        MenuCase{"selection in a field", kSelectionInField,
                 "Undo(off)|Redo|-|Cut|Copy|Paste(off)|Paste as plain text(off)|-|Select all|-|"
                 "Search the web for \u201Cprice & tax\u201D"},
        MenuCase{"link to another site", link("https://maps.example.org/pune"),
                 "Open in browser|Copy link address"},
        MenuCase{"link into the CRM", link("HTTPS://CRM.example.com:443/leads/7"),
                 "Copy link address"},
        MenuCase{"mail link", link("mailto:asha@example.com"), "Copy link address"},
        MenuCase{"image", kImage, "Copy image"},
        MenuCase{"image in a link to another site", kImageInForeignLink,
                 "Open in browser|Copy link address|-|Copy image"},
        MenuCase{"selected text", selection("Rohan Mehta"),
                 "Copy|Search the web for \u201CRohan Mehta\u201D"},
        MenuCase{"long selected text", selection("the customer asked for a follow-up call"),
                 "Copy|Search the web for \u201Cthe customer asked for\u2026\u201D"},
        MenuCase{"blank selection", selection(" \n "), "Back(off)|Forward(off)|Reload"},
        MenuCase{"nothing in particular, history behind", kHistoryBehind,
                 "Back|Forward(off)|Reload"}));

// The rows above see labels alone. This checks the action and the replacement word, which are
// separate fields of the entry and could go wrong under a correct label.
TEST(ContextMenuEntriesSuggestions, ReplaceWithTheSuggestedWord) {
    const auto entries = contextMenuEntries(kMisspelt);
    ASSERT_EQ(entries[0].action, ContextMenuAction::ReplaceMisspelling);
    EXPECT_EQ(entries[0].replacement, QStringLiteral("quotation"));
    EXPECT_EQ(entries[1].replacement, QStringLiteral("quotations"));
}

struct SearchCase {
    const char* text;
    const char* url;
};

class WebSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(WebSearch, SendsTheWholeTextPercentEncoded) {
    // The fully encoded form is compared because the default text of a QUrl shows some escapes
    // decoded, which would hide a missing one.
    EXPECT_EQ(
        webSearchUrl(QString::fromUtf8(GetParam().text)).toString(QUrl::FullyEncoded).toStdString(),
        GetParam().url);
}

// In a query a bare & would end the parameter, # would start the fragment and + may be read as a
// space, so they must appear as %26, %23 and %2B. White space is trimmed at the ends and a line
// break becomes one space: "  two\nlines " gives two%20lines. The Hindi word has three characters
// of three UTF-8 bytes each, hence nine escapes.
INSTANTIATE_TEST_SUITE_P(
    Texts, WebSearch,
    ::testing::Values(
        SearchCase{"Rohan Mehta", "https://www.google.com/search?q=Rohan%20Mehta"},
        SearchCase{"R&D #2 + tax=5%?",
                   "https://www.google.com/search?q=R%26D%20%232%20%2B%20tax%3D5%25%3F"},
        SearchCase{"  two\nlines ", "https://www.google.com/search?q=two%20lines"},
        SearchCase{"आशा", "https://www.google.com/search?q=%E0%A4%86%E0%A4%B6%E0%A4%BE"}));

} // namespace
} // namespace mivo
