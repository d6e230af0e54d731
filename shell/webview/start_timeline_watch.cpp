/*
 * Hooks three observers into the web view to put the first steps of a page on the start timeline.
 * The request interceptor sets a process-wide flag, and the paint filter counts a paint only once
 * that flag is set, which ties the frame to the request. The observers belong to the view or its
 * profile, so the caller has nothing to free.
 */
#include "start_timeline_watch.h"

#include "start_timeline.h"

#include <QChildEvent>
#include <QEvent>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <QWidget>

#include <atomic>

namespace mivo {
namespace {

std::atomic<bool>& requestSent() {
    static std::atomic<bool> sent{false};
    return sent;
}

class FirstRequestMark final : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        Q_UNUSED(info);
        // exchange answers the old value, so only the first request finds false and marks the
        // step.
        if (!requestSent().exchange(true)) {
            markStartStep("first page request sent");
        }
    }
};

// The engine draws into a child widget it makes once the page's renderer exists; its first
// paint after the request carries the page's first frame.
class FirstFrameMark final : public QObject {
public:
    explicit FirstFrameMark(QWebEngineView& view) : QObject(&view) {
        view.installEventFilter(this);
        // Children made before the filter was installed send no ChildAdded any more, so they are
        // taken up here.
        for (QWidget* child : view.findChildren<QWidget*>()) {
            child->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded) {
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) {
                child->installEventFilter(this);
            }
        } else if (event->type() == QEvent::Paint && watched != parent() && requestSent() &&
                   !m_drawn) {
            // The view's own paints do not count, as they can come before the engine has drawn
            // anything.
            m_drawn = true;
            markStartStep("first frame of the page drawn");
        }
        // Answering true would swallow the event, and the widget would not paint.
        return false;
    }

private:
    bool m_drawn = false;
};

} // namespace

void watchFirstPageForTimeline(QWebEngineView& view) {
    if (!startTimelineOn()) {
        return;
    }
    // The profile does not take ownership of an interceptor, so the parent given here is what
    // frees it.
    view.page()->profile()->setUrlRequestInterceptor(new FirstRequestMark(view.page()->profile()));
    new FirstFrameMark(view);
    // The connection lives as long as this object; deleting it after the first load keeps later
    // loads off the timeline.
    auto* loaded = new QObject(&view);
    QObject::connect(view.page(), &QWebEnginePage::loadFinished, loaded, [loaded] {
        markStartStep("first page load finished");
        loaded->deleteLater();
    });
}

} // namespace mivo
