/*
 * Builds and runs the web view's context menu. The engine's last request is first copied into
 * plain facts, from which the list of entries is made; makeMenu turns that list into a QMenu, and
 * runEntry carries out the chosen entry on the page, the clipboard, the shell state or the
 * dictionary callback. The menu stays open after showContextMenu has returned, so its handlers
 * hold copies of the facts and targets.
 */
#include "context_menu.h"

#include "crm_settings.h"
#include "desktop_crm_shell_state.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace mivo {
namespace {

// Takes values out of the request and the page's history, so nothing here needs the request once
// the menu is open. The facts describe the moment of the click and are not refreshed afterwards.
ContextMenuFacts contextMenuFacts(const QWebEngineContextMenuRequest& request,
                                  QWebEnginePage& page) {
    using Flag = QWebEngineContextMenuRequest::EditFlag;
    const auto flags = request.editFlags();
    ContextMenuFacts facts;
    facts.editable = request.isContentEditable();
    facts.misspelledWord = request.misspelledWord();
    facts.suggestions = request.spellCheckerSuggestions();
    facts.canUndo = flags.testFlag(Flag::CanUndo);
    facts.canRedo = flags.testFlag(Flag::CanRedo);
    facts.canCut = flags.testFlag(Flag::CanCut);
    facts.canCopy = flags.testFlag(Flag::CanCopy);
    facts.canPaste = flags.testFlag(Flag::CanPaste);
    facts.canSelectAll = flags.testFlag(Flag::CanSelectAll);
    facts.linkUrl = request.linkUrl();
    facts.selectedText = request.selectedText();
    facts.onImage = request.mediaType() == QWebEngineContextMenuRequest::MediaTypeImage;
    facts.canGoBack = page.history()->canGoBack();
    facts.canGoForward = page.history()->canGoForward();
    facts.crmOrigin = crmOrigin();
    return facts;
}

// What the entries act on.
struct MenuTargets {
    // Becomes null if the page is deleted while the menu is open; page actions then do nothing.
    QPointer<QWebEnginePage> page;
    // A plain reference, so the state must outlive the open menu.
    DesktopCrmShellState& state;
    std::function<void(const QString&)> addToDictionary;
};

void runEntry(const ContextMenuEntry& entry, const ContextMenuFacts& facts,
              const MenuTargets& targets) {
    const auto trigger = [&targets](QWebEnginePage::WebAction action) {
        if (targets.page) {
            targets.page->triggerAction(action);
        }
    };
    switch (entry.action) {
    case ContextMenuAction::ReplaceMisspelling:
        if (targets.page) {
            // The replacement comes from the entry, not the facts, since one misspelled word can
            // have several suggestions.
            targets.page->replaceMisspelledWord(entry.replacement);
        }
        return;
    case ContextMenuAction::AddToDictionary:
        targets.addToDictionary(facts.misspelledWord);
        return;
    case ContextMenuAction::Undo: return trigger(QWebEnginePage::Undo);
    case ContextMenuAction::Redo: return trigger(QWebEnginePage::Redo);
    case ContextMenuAction::Cut: return trigger(QWebEnginePage::Cut);
    case ContextMenuAction::Copy: return trigger(QWebEnginePage::Copy);
    case ContextMenuAction::Paste: return trigger(QWebEnginePage::Paste);
    case ContextMenuAction::PasteAsPlainText: return trigger(QWebEnginePage::PasteAndMatchStyle);
    case ContextMenuAction::SelectAll: return trigger(QWebEnginePage::SelectAll);
    case ContextMenuAction::CopyLinkAddress:
        // Fully encoded, so a space in the address is copied as %20 and the text can be pasted as
        // one piece.
        QGuiApplication::clipboard()->setText(facts.linkUrl.toString(QUrl::FullyEncoded));
        return;
    case ContextMenuAction::OpenLinkInBrowser:
        targets.state.openExternal(facts.linkUrl);
        return;
    case ContextMenuAction::SearchWeb:
        targets.state.openExternal(webSearchUrl(facts.selectedText));
        return;
    case ContextMenuAction::CopyImage: return trigger(QWebEnginePage::CopyImageToClipboard);
    case ContextMenuAction::Back: return trigger(QWebEnginePage::Back);
    case ContextMenuAction::Forward: return trigger(QWebEnginePage::Forward);
    case ContextMenuAction::Reload:
        // What "Refresh" does.
        targets.state.reload();
        return;
    // Not reached from the menu, as makeMenu gives separators no handler; it completes the switch.
    case ContextMenuAction::Separator: return;
    }
}

QMenu* makeMenu(const std::vector<ContextMenuEntry>& entries,
                std::function<void(const ContextMenuEntry&)> run, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const ContextMenuEntry& entry : entries) {
        if (entry.action == ContextMenuAction::Separator) {
            menu->addSeparator();
            continue;
        }
        // "&" would mark a mnemonic; a suggestion or a quoted selection may hold one.
        QString text = entry.text;
        // "R&D" becomes "R&&D", which the menu draws as "R&D".
        text.replace(QLatin1Char('&'), QLatin1String("&&"));
        QAction* action = menu->addAction(text);
        action->setEnabled(entry.enabled);
        // Captures copies of `run` and `entry`, because the list passed in may be a temporary that
        // is gone before the user chooses. With the menu as context, the connection ends with it.
        QObject::connect(action, &QAction::triggered, menu, [run, entry] { run(entry); });
    }
    return menu;
}

} // namespace

void showContextMenu(QWebEngineView& view, DesktopCrmShellState& state,
                     std::function<void(const QString&)> addToDictionary,
                     const QPoint& globalPos) {
    const QWebEngineContextMenuRequest* request = view.lastContextMenuRequest();
    QWebEnginePage* page = view.page();
    // There is no request until the engine has asked for a menu, and then none is shown.
    if (!request || !page) {
        return;
    }
    const ContextMenuFacts facts = contextMenuFacts(*request, *page);
    const MenuTargets targets{page, state, std::move(addToDictionary)};
    QMenu* menu = makeMenu(
        contextMenuEntries(facts),
        [facts, targets](const ContextMenuEntry& entry) { runEntry(entry, facts, targets); },
        view.window());
    // The window that owns the menu can outlive the view, so the view's end has to close it
    // explicitly. If the menu goes first, Qt drops this connection.
    QObject::connect(&view, &QObject::destroyed, menu, &QWidget::close);
    // Unlike exec(), popup() returns at once and runs no nested event loop.
    menu->popup(globalPos);
}

} // namespace mivo
