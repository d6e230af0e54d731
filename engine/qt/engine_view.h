#pragma once

#include "engine_project.h"

#include <QByteArrayList>
#include <QLibrary>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

namespace mivo::engine {

// The engine's view inside the host window: loads the application module, runs its
// registration and entry point, and gives it a widget to build its root in.
class EngineView {
public:
    // Nothing when the module cannot be loaded or lacks its entry points; the reason goes
    // to standard error together with the host's one diagnostic.
    static std::unique_ptr<EngineView> create(const EngineProject& project, QWidget& window);
    ~EngineView();

    QWidget* view() const { return m_view; }
    // Hands the module a link to open; nothing when the module cannot open links.
    void openLink(const QString& link);

private:
    EngineView() = default;

    QLibrary m_module;
    QPointer<QWidget> m_view;
    QByteArrayList m_arguments;
    std::vector<const char*> m_argumentPointers;
};

// Relative module paths are found beside the program, wherever it is started from.
QString resolveBesideProgram(const QString& path);

} // namespace mivo::engine
