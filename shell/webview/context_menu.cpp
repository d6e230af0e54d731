#include "context_menu.h"

#include <QAction>
#include <QMenu>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineHistory>
#include <QWebEnginePage>

namespace mivo {

ContextMenuFacts contextMenuFacts(const QWebEngineContextMenuRequest& request, QWebEnginePage& page,
                                  const QUrl& crmOrigin) {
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
    facts.crmOrigin = crmOrigin;
    return facts;
}

QMenu* makeContextMenu(const std::vector<ContextMenuEntry>& entries,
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
        text.replace(QLatin1Char('&'), QLatin1String("&&"));
        QAction* action = menu->addAction(text);
        action->setEnabled(entry.enabled);
        QObject::connect(action, &QAction::triggered, menu, [run, entry] { run(entry); });
    }
    return menu;
}

} // namespace mivo
