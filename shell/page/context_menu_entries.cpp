/*
 * Builds the entries of a context menu from facts about the spot, and the address of a web search.
 * An editable spot takes its own path and returns early, so link and image entries don't appear
 * there. Elsewhere link, image and selection entries add up in that order; Back, Forward and
 * Reload stand in only when those gave nothing.
 */
#include "context_menu_entries.h"

#include "same_origin.h"

namespace mivo {
namespace {

// Longer selections are cut in the entry's text; the search still gets all of it.
constexpr int kQuotedSelectionLength = 24;

ContextMenuEntry entry(ContextMenuAction action, const QString& text, bool enabled = true) {
    return ContextMenuEntry{action, text, enabled, {}};
}

// Adds nothing to an empty list or after another separator, so callers needn't know what came
// before. It can't see what follows: call it only when another entry is sure to come, or the menu
// ends in a separator.
void addSeparator(std::vector<ContextMenuEntry>& entries) {
    if (!entries.empty() && entries.back().action != ContextMenuAction::Separator) {
        entries.push_back(entry(ContextMenuAction::Separator, {}));
    }
}

QString quotedSelection(const QString& selection) {
    // Line breaks and runs of blanks become single spaces, so a selection over several lines fits
    // one entry.
    QString text = selection.simplified();
    if (text.size() > kQuotedSelectionLength) {
        // The ellipsis counts towards the limit: 30 characters become the first 23 plus the
        // ellipsis, or fewer when the cut falls after a space.
        text = text.left(kQuotedSelectionLength - 1).trimmed() + QChar(0x2026);
    }
    return QChar(0x201C) + text + QChar(0x201D);
}

void addSearchEntry(std::vector<ContextMenuEntry>& entries, const QString& selection) {
    if (!selection.trimmed().isEmpty()) {
        entries.push_back(
            entry(ContextMenuAction::SearchWeb,
                  QStringLiteral("Search the web for %1").arg(quotedSelection(selection))));
    }
}

void addFieldEntries(std::vector<ContextMenuEntry>& entries, const ContextMenuFacts& facts) {
    if (!facts.misspelledWord.isEmpty()) {
        // Eight suggestions show the first five. The type is spelled out because size() and the
        // limit differ in type, and std::min could not deduce one.
        const auto shown = std::min<qsizetype>(facts.suggestions.size(), kMaxSpellingSuggestions);
        for (qsizetype i = 0; i < shown; ++i) {
            entries.push_back(ContextMenuEntry{ContextMenuAction::ReplaceMisspelling,
                                               facts.suggestions[i], true, facts.suggestions[i]});
        }
        // The disabled entry tells the user that the word is known to be misspelled though nothing
        // can replace it.
        if (shown == 0) {
            entries.push_back(entry(ContextMenuAction::ReplaceMisspelling,
                                    QStringLiteral("No suggestions"), false));
        }
        entries.push_back(
            entry(ContextMenuAction::AddToDictionary, QStringLiteral("Add to dictionary")));
        addSeparator(entries);
    }
    entries.push_back(entry(ContextMenuAction::Undo, QStringLiteral("Undo"), facts.canUndo));
    entries.push_back(entry(ContextMenuAction::Redo, QStringLiteral("Redo"), facts.canRedo));
    addSeparator(entries);
    entries.push_back(entry(ContextMenuAction::Cut, QStringLiteral("Cut"), facts.canCut));
    entries.push_back(entry(ContextMenuAction::Copy, QStringLiteral("Copy"), facts.canCopy));
    entries.push_back(entry(ContextMenuAction::Paste, QStringLiteral("Paste"), facts.canPaste));
    entries.push_back(entry(ContextMenuAction::PasteAsPlainText,
                            QStringLiteral("Paste as plain text"), facts.canPaste));
    addSeparator(entries);
    entries.push_back(
        entry(ContextMenuAction::SelectAll, QStringLiteral("Select all"), facts.canSelectAll));
    // The same test as in addSearchEntry, made first so that no separator is left at the end.
    if (!facts.selectedText.trimmed().isEmpty()) {
        addSeparator(entries);
        addSearchEntry(entries, facts.selectedText);
    }
}

// A link with another scheme, such as mailto, gets no browser entry, nor does one of the CRM's own
// origin; their addresses can still be copied.
bool opensInBrowser(const QUrl& link, const QUrl& crmOrigin) {
    const QString scheme = link.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !sameOrigin(link, crmOrigin);
}

} // namespace

std::vector<ContextMenuEntry> contextMenuEntries(const ContextMenuFacts& facts) {
    std::vector<ContextMenuEntry> entries;
    if (facts.editable) {
        addFieldEntries(entries, facts);
        return entries;
    }
    if (facts.linkUrl.isValid() && !facts.linkUrl.isEmpty()) {
        if (opensInBrowser(facts.linkUrl, facts.crmOrigin)) {
            entries.push_back(
                entry(ContextMenuAction::OpenLinkInBrowser, QStringLiteral("Open in browser")));
        }
        entries.push_back(
            entry(ContextMenuAction::CopyLinkAddress, QStringLiteral("Copy link address")));
    }
    if (facts.onImage) {
        addSeparator(entries);
        entries.push_back(entry(ContextMenuAction::CopyImage, QStringLiteral("Copy image")));
    }
    if (!facts.selectedText.trimmed().isEmpty()) {
        addSeparator(entries);
        // Enabled whatever canCopy says; here a selection that isn't blank is the only condition.
        entries.push_back(entry(ContextMenuAction::Copy, QStringLiteral("Copy")));
        addSearchEntry(entries, facts.selectedText);
    }
    // The promise that the menu is never empty rests on this branch, as a spot without link, image
    // or selection has added nothing so far.
    if (entries.empty()) {
        entries.push_back(entry(ContextMenuAction::Back, QStringLiteral("Back"), facts.canGoBack));
        entries.push_back(
            entry(ContextMenuAction::Forward, QStringLiteral("Forward"), facts.canGoForward));
        entries.push_back(entry(ContextMenuAction::Reload, QStringLiteral("Reload")));
    }
    return entries;
}

// Blanks are folded before encoding, so "one" and "two" on separate lines give q=one%20two.
QUrl webSearchUrl(const QString& text) {
    QUrl url(QStringLiteral("https://www.google.com/search"));
    // Every reserved character escaped, so that "&" or "#" in the text stays in the search.
    url.setQuery(QStringLiteral("q=") +
                     QString::fromLatin1(QUrl::toPercentEncoding(text.simplified())),
                 QUrl::StrictMode);
    return url;
}

} // namespace mivo
