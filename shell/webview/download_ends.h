#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <chrono>

class QWebEngineDownloadRequest;
class QWebEngineProfile;

namespace mivo {

// The downloads of a profile whose end the engine has not reported yet. Qt WebEngine 6.4 may
// crash when the profile goes while a cancelled download still winds up, so whoever deletes
// the profile first awaits their ends here.
class DownloadEnds : public QObject {
    Q_OBJECT
public:
    // Watches every download of `profile` from now on; lives as long as the profile.
    explicit DownloadEnds(QWebEngineProfile& profile);

    // Cancels the downloads still under way and runs the event loop until the engine has
    // reported each one ended, for at most `bound`. True when all have ended.
    bool cancelAndAwait(std::chrono::milliseconds bound);

private:
    bool allEnded() const;

    QList<QPointer<QWebEngineDownloadRequest>> m_downloads;
};

} // namespace mivo
