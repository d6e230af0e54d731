/*
 * Keeps weak pointers to the profile's downloads, so that the unfinished ones can be cancelled and
 * awaited in a nested event loop before the profile goes. A pointer that has become null counts as
 * ended, like a finished download. With nothing under way cancelAndAwait() returns true at once,
 * so it may be called again.
 */
#include "download_ends.h"

#include <QEventLoop>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

#include <algorithm>

namespace mivo {

DownloadEnds::DownloadEnds(QWebEngineProfile& profile) : QObject(&profile) {
    connect(&profile, &QWebEngineProfile::downloadRequested, this,
            [this](QWebEngineDownloadRequest* download) {
                // Ended downloads leave the list only here, when the next one arrives.
                m_downloads.removeIf([](const auto& kept) { return !kept || kept->isFinished(); });
                m_downloads.append(download);
            });
}

bool DownloadEnds::allEnded() const {
    return std::all_of(m_downloads.begin(), m_downloads.end(),
                       [](const auto& download) { return !download || download->isFinished(); });
}

bool DownloadEnds::cancelAndAwait(std::chrono::milliseconds bound) {
    if (allEnded()) {
        return true;
    }
    QEventLoop loop;
    const auto quitWhenAllEnded = [this, &loop] {
        // quit() has no effect before exec() runs, so ends reported during the cancels are caught
        // by the check after them.
        if (allEnded()) {
            loop.quit();
        }
    };
    for (const auto& download : std::as_const(m_downloads)) {
        if (!download || download->isFinished()) {
            continue;
        }
        // With the loop as context, both connections end before the captured reference to it can
        // dangle.
        connect(download, &QWebEngineDownloadRequest::isFinishedChanged, &loop, quitWhenAllEnded);
        connect(download, &QObject::destroyed, &loop, quitWhenAllEnded, Qt::QueuedConnection);
        download->cancel();
    }
    // A cancel before the download started ends it at once, inside cancel().
    if (allEnded()) {
        return true;
    }
    QTimer::singleShot(bound, &loop, &QEventLoop::quit);
    // Input waits: nothing the user does should act on a view that is going away.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return allEnded();
}

} // namespace mivo
