#pragma once

#include <QString>

class QObject;
class QWebEngineProfile;

namespace mivo {

class PreparedWebEngine;

// The web view's profile with the shell's settings: named and kept in the prepared storage
// folder, so that cookies, cache and DOM storage last across runs, or in memory without
// one. Spell check is left to the view, which turns it on after the first load.
QWebEngineProfile* makeCrmProfile(const PreparedWebEngine& engine, const QString& userAgent,
                                  QObject* parent);

} // namespace mivo
