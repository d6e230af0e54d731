#include "print_handler.h"

#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QWebEngineView>

#include <memory>

namespace mivo {

void installPrintHandler(QWebEngineView& view) {
    QObject::connect(&view, &QWebEngineView::printRequested, &view,
                     [target = &view] { openPrintDialog(*target); });
}

void openPrintDialog(QWebEngineView& view) {
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    auto* dialog = new QPrintDialog(printer.get(), &view);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWebEngineView> target(&view);
    QObject::connect(dialog, qOverload<>(&QDialog::accepted), &view, [target, printer] {
        if (!target) return;
        // The printer must outlive the job, which ends with printFinished.
        auto* keeper = new QObject(target);
        QObject::connect(target, &QWebEngineView::printFinished, keeper,
                         [keeper, printer](bool) { keeper->deleteLater(); });
        target->print(printer.get());
    });
    // Not from inside the engine's callback: the dialog opens on the next turn.
    QTimer::singleShot(0, dialog, [dialog] { dialog->open(); });
}

} // namespace mivo
