#pragma once

#include <QString>

#include <filesystem>
#include <string>
#include <vector>

class QObject;
class QWebEngineProfile;

namespace mivo {

class PreparedWebEngine;

// The web view's profile with the shell's settings: named and kept in the prepared storage
// folder, so that cookies, cache and DOM storage last across runs, or in memory without
// one. Spell check is left to the view, which turns it on after the first load.
QWebEngineProfile* makeCrmProfile(const PreparedWebEngine& engine, const QString& userAgent,
                                  QObject* parent);

// Before the first profile of a run that follows a crash loop: the engine's caches in the
// profile's folders below `storageFolder` go (the HTTP cache, the code, GPU and shader caches,
// the service workers with their caches); the cookies and the pages' own storage stay. The
// names, below the profile's folder, of those that were there and went.
std::vector<std::string> clearCrmProfileCaches(const std::filesystem::path& storageFolder);

} // namespace mivo
