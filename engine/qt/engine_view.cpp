/*
 * Loads the application module as a shared library and starts it inside the host's window.
 * create() finds both required functions before it touches the window, so a module that fails to
 * load leaves the window unchanged. It then adds the view widget, packs the project into a context
 * of plain C pointers, and calls the registration function and the entry point in that order.
 * openLink() uses the same library afterwards.
 */
#include "engine_view.h"

#include "app_module_api.h"
#include "start_timeline.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QVBoxLayout>

#include <iostream>

namespace mivo::engine {

// The base is the program's folder, not the working directory: "data/app.so" for a program in
// /opt/mivo gives /opt/mivo/data/app.so.
QString resolveBesideProgram(const QString& path) {
    if (QDir::isAbsolutePath(path)) {
        return path;
    }
    return QDir(QCoreApplication::applicationDirPath()).filePath(path);
}

std::unique_ptr<EngineView> EngineView::create(const EngineProject& project, QWidget& window) {
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<EngineView> engine(new EngineView());
    engine->m_module.setFileName(resolveBesideProgram(QFile::decodeName(project.modulePath.c_str())));
    if (!engine->m_module.load()) {
        std::cerr << "Cannot load the application module: "
                  << engine->m_module.errorString().toStdString() << '\n';
        return nullptr;
    }
    const auto registerFacilities = reinterpret_cast<MivoRegisterFacilitiesFunction>(
        engine->m_module.resolve(kMivoRegisterFacilitiesSymbol));
    const auto entryPoint =
        reinterpret_cast<MivoEntryPointFunction>(engine->m_module.resolve(kMivoEntryPointSymbol));
    if (!registerFacilities || !entryPoint) {
        std::cerr << "The application module has no entry point.\n";
        return nullptr;
    }

    // The window owns the widget as its parent; m_view is a QPointer and turns null when the
    // window deletes it.
    engine->m_view = new QWidget(&window);
    engine->m_view->setObjectName(QStringLiteral("engineView"));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(engine->m_view);

    // The argument bytes and the pointers to them are members, so they last as long as the engine
    // view does.
    for (const auto& argument : project.entryPointArguments) {
        engine->m_arguments.push_back(QByteArray::fromStdString(argument));
    }
    for (const auto& argument : engine->m_arguments) {
        engine->m_argumentPointers.push_back(argument.constData());
    }
    std::vector<const char*> backtrace;
    MivoPreviousRun previousRun{};
    if (project.previousRun) {
        for (const auto& line : project.previousRun->backtrace) {
            backtrace.push_back(line.c_str());
        }
        previousRun = MivoPreviousRun{
            .startedAtMicroseconds = project.previousRun->startedAtMicroseconds,
            .endedBy = project.previousRun->endedBy.c_str(),
            .backtraceLineCount = static_cast<int>(backtrace.size()),
            .backtraceLines = backtrace.data(),
            .shortEndsInARow = project.previousRun->shortEndsInARow,
        };
    }
    // The context, the previous run and its backtrace array are locals, and the link text belongs
    // to the project, so the module has to copy whatever it needs from them before the entry point
    // returns.
    const MivoEngineContext context{
        .view = engine->m_view,
        .window = &window,
        .argumentCount = static_cast<int>(engine->m_argumentPointers.size()),
        .arguments = engine->m_argumentPointers.data(),
        .startLink = project.startLink ? project.startLink->c_str() : nullptr,
        .previousRun = project.previousRun ? &previousRun : nullptr,
    };
    markStartStep("module loaded");
    registerFacilities();
    markStartStep("facilities registered");
    entryPoint(&context);
    return engine;
}

void EngineView::openLink(const QString& link) {
    const auto open =
        reinterpret_cast<MivoOpenLinkFunction>(m_module.resolve(kMivoOpenLinkSymbol));
    if (open) {
        // The UTF-8 text is a temporary that lives only until this call returns.
        open(link.toUtf8().constData());
    }
}

// The module's widgets go with the window; the library stays loaded until the process ends,
// since objects of its classes may still be on their way out.
EngineView::~EngineView() = default;

} // namespace mivo::engine
