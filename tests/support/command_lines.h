#pragma once

#include <QByteArray>

#include <functional>

class QObject;

namespace mivo::testing {

// Hands each line a test writes to this stand-in process's standard input to `onLine`, trimmed;
// the end of the input quits the application. Lives as long as `context`.
void readCommandLines(QObject& context, std::function<void(const QByteArray&)> onLine);

} // namespace mivo::testing
