// Files and links dropped on the real web view, as a file manager or another program drops
// them: onto text of the page, onto an upload field, onto the page's own drop zone.
#include "web_view_fixture.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>

namespace mivo::testing {
namespace {

constexpr Qt::DropActions kOffered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

class FileDrop : public WebViewTest {
protected:
    void SetUp() override {
        WebViewTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(folder.isValid());
        for (const char* name : {"quotation.pdf", "visit-photo.jpg"}) {
            QFile file(folder.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("Mivo CRM test file\n");
            files << QUrl::fromLocalFile(file.fileName());
        }
        pageUrl = server->url(QStringLiteral("/public/file-drop"));
        testing::waitFor(view->loadRequest(pageUrl));
        ASSERT_TRUE(waitForReadyAt(QStringLiteral("/public/file-drop")));
    }

    QPoint centreOf(const QString& selector) {
        const auto rect = evaluate(
            QStringLiteral("(() => { const r = document.querySelector('%1')"
                           ".getBoundingClientRect();"
                           " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                .arg(selector));
        return QPoint(static_cast<int>(rect[0].get<double>()),
                      static_cast<int>(rect[1].get<double>()));
    }

    // Drags the data in from outside the window onto `point` and lets go, as the desktop
    // delivers a drag: to the widget under the pointer, from which Qt passes it on to the
    // view. Each move waits for the page's answer; where the page refused the last one the
    // drag ends without a drop, as it does on a real desktop. Answers whether it dropped.
    bool drag(const QMimeData& data, QPoint point) {
        QWidget* target = view->focusProxy() ? view->focusProxy() : view.get();
        QDragEnterEvent enter(point, kOffered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        bool accepted = false;
        for (int step = 0; step < 3; ++step) {
            QDragMoveEvent move(point, kOffered, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &move);
            accepted = move.isAccepted() && move.dropAction() != Qt::IgnoreAction;
            QTest::qWait(50);
        }
        if (!accepted) {
            QDragLeaveEvent leave;
            QApplication::sendEvent(target, &leave);
            return false;
        }
        QDropEvent drop(QPointF(point), kOffered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return true;
    }

    QString pageText(const QString& selector) {
        const auto text = evaluate(
            QStringLiteral("(() => { const e = document.querySelector('%1');"
                           " return e ? e.textContent : null; })()")
                .arg(selector));
        return text.is_string() ? QString::fromStdString(text.get<std::string>()) : QString();
    }

    QTemporaryDir folder;
    QList<QUrl> files;
    QUrl pageUrl;
};

struct RefusedDrop {
    const char* what;
    bool files;
};

TEST_F(FileDrop, SomethingDroppedOnThePagesTextLeavesTheCrmWhereItWas) {
    for (const RefusedDrop& row : {RefusedDrop{"two files", true}, RefusedDrop{"a link", false}}) {
        SCOPED_TRACE(row.what);
        const auto startsBefore = recordsOfType("navigation_start").size();
        QMimeData data;
        if (row.files) {
            data.setUrls(files);
        } else {
            data.setUrls({QUrl(QStringLiteral("https://example.com/brochure"))});
            data.setText(QStringLiteral("https://example.com/brochure"));
        }
        drag(data, centreOf(QStringLiteral("#plain-area")));
        // Nothing tells that a refused drop is over; a navigation it started shows within
        // a few hundred milliseconds, so three seconds without one is none.
        ASSERT_FALSE(waitUntil(
            [&] { return view->url() != pageUrl || state->statusText() != "Ready"; }, 3000))
            << view->url().toString().toStdString();
        ASSERT_TRUE(pageMessagesHandled());
        EXPECT_EQ(view->url(), pageUrl);
        EXPECT_EQ(QUrl(state->currentUrl()), pageUrl);
        EXPECT_EQ(state->statusText(), "Ready");
        EXPECT_EQ(recordsOfType("navigation_start").size(), startsBefore);
        EXPECT_EQ(pageText(QStringLiteral("h1")), "Attach files");
    }
}

struct AcceptedDrop {
    const char* target;
    const char* shown;
};

TEST_F(FileDrop, FilesDroppedOnAnUploadFieldOrThePagesDropZoneReachThePage) {
    for (const AcceptedDrop& row : {AcceptedDrop{"#upload", "#upload-names"},
                                    AcceptedDrop{"#drop-zone", "#dropped-names"}}) {
        SCOPED_TRACE(row.target);
        QMimeData data;
        data.setUrls(files);
        EXPECT_TRUE(drag(data, centreOf(QString::fromLatin1(row.target))));
        EXPECT_TRUE(waitUntil([&] {
            return pageText(QString::fromLatin1(row.shown)) == "quotation.pdf, visit-photo.jpg";
        })) << pageText(QString::fromLatin1(row.shown)).toStdString();
        EXPECT_EQ(view->url(), pageUrl);
    }
}

} // namespace
} // namespace mivo::testing
