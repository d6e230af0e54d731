/*
 * Reads standard input whenever the event loop reports it readable, and buffers the bytes until
 * whole lines can be handed on.
 */
#include "command_lines.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <memory>
#include <string>

#include <unistd.h>

namespace mivo::testing {

void readCommandLines(QObject& context, std::function<void(const QByteArray&)> onLine) {
    // Raw reads: a buffered stream would keep lines the notifier never announces.
    auto* commands = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &context);
    // Shared with the handler, which outlives this function and keeps an unfinished line here
    // between reads.
    auto pending = std::make_shared<std::string>();
    QObject::connect(commands, &QSocketNotifier::activated, &context,
                     [pending, onLine = std::move(onLine)] {
                         char chunk[512];
                         const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
                         // Zero is the end of input, a negative count an error; both quit, and an
                         // unfinished last line is dropped.
                         if (count <= 0) {
                             QCoreApplication::quit();
                             return;
                         }
                         pending->append(chunk, static_cast<std::size_t>(count));
                         // After "ab\ncd" this hands on "ab" and keeps "cd".
                         for (auto end = pending->find('\n'); end != std::string::npos;
                              end = pending->find('\n')) {
                             const QByteArray line =
                                 QByteArray::fromStdString(pending->substr(0, end)).trimmed();
                             // Erased first, so a nested event loop in onLine cannot deliver it
                             // twice.
                             pending->erase(0, end + 1);
                             onLine(line);
                         }
                     });
}

} // namespace mivo::testing
