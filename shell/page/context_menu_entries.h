#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <vector>

namespace mivo {

// What the engine says about the spot of a context menu, as far as the menu depends on it.
struct ContextMenuFacts {
    bool editable = false;
    QString misspelledWord;
    QStringList suggestions;
    bool canUndo = false;
    bool canRedo = false;
    bool canCut = false;
    bool canCopy = false;
    bool canPaste = false;
    bool canSelectAll = false;
    QUrl linkUrl;
    QString selectedText;
    bool onImage = false;
    bool canGoBack = false;
    bool canGoForward = false;
    // Links of this origin stay in the window; others may go to the system's browser.
    QUrl crmOrigin;
};

enum class ContextMenuAction {
    ReplaceMisspelling,
    AddToDictionary,
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    PasteAsPlainText,
    SelectAll,
    CopyLinkAddress,
    OpenLinkInBrowser,
    SearchWeb,
    CopyImage,
    Back,
    Forward,
    Reload,
    Separator,
};

struct ContextMenuEntry {
    ContextMenuAction action;
    QString text;
    bool enabled = true;
    // The word a ReplaceMisspelling entry puts in.
    QString replacement;

    bool operator==(const ContextMenuEntry&) const = default;
};

// The context menu for that spot, in order, separators included; never empty.
std::vector<ContextMenuEntry> contextMenuEntries(const ContextMenuFacts& facts);

// The system browser's search for the text, which is sent percent-encoded.
QUrl webSearchUrl(const QString& text);

// How many suggestions the menu shows at most.
inline constexpr int kMaxSpellingSuggestions = 5;

} // namespace mivo
