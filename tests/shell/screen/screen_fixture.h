#pragma once

#include "activity_bar.h"
#include "app_header.h"
#include "desktop_crm_shell.h"
#include "desktop_crm_shell_state.h"
#include "fakes.h"
#include "mivo_crm_desktop_app.h"
#include "page_error_view.h"
#include "status_label.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace mivo::testing {

inline const AppVersionInfo kShippedVersion{"Mivo CRM Desktop", "MivoCRM", "1.0.32", "33", ""};

// Stands in for the web view widget: a page with a form field whose text is the page's own
// state, and a count of the times the page was hidden.
class StandInPage : public QWidget {
public:
    StandInPage() {
        setObjectName(QStringLiteral("standInPage"));
        field = new QLineEdit(this);
        auto* column = new QVBoxLayout(this);
        column->addWidget(field);
        column->addStretch();
    }
    QLineEdit* field;
    int hides = 0;
    std::function<void()> onDestroyed;
    ~StandInPage() override {
        if (onDestroyed) {
            onDestroyed();
        }
    }

protected:
    void hideEvent(QHideEvent*) override { ++hides; }
};

// The application root on a stand-in page, shown at the starting window size.
class ScreenFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform.version->answer = kShippedVersion;
        app = std::make_unique<MivoCrmDesktopApp>(platform.facilities(),
                                                  [this](DesktopCrmShellState& controller) {
                                                      ++webViewsMade;
                                                      factoryController = &controller;
                                                      page = new StandInPage();
                                                      return page.data();
                                                  });
        app->resize(1280, 820);
        app->show();
        QCoreApplication::processEvents();
    }

    DesktopCrmShellState& state() const { return app->state(); }
    void attachWebView() { state().handleWebViewCreated(&webView); }
    void waitForVersion() const {
        mivo::testing::waitFor([this]() -> QCoro::Task<> {
            while (!state().packageInfo())
                co_await nextTurn();
        }());
    }

    template <typename T> T* find(const char* name) const {
        return app->findChild<T*>(QString::fromLatin1(name));
    }
    QWidget* progressBar() const { return find<QWidget>("progressBar"); }
    PageErrorView* errorView() const { return find<PageErrorView>("pageErrorView"); }
    // The text the header was given; what fits of it is the header tests' business.
    QString statusShown() const { return find<StatusLabel>("statusText")->text(); }

    FakePlatform platform;
    FakeWebView webView;
    QPointer<StandInPage> page;
    DesktopCrmShellState* factoryController = nullptr;
    int webViewsMade = 0;
    std::unique_ptr<MivoCrmDesktopApp> app;
};

} // namespace mivo::testing
