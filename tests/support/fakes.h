#pragma once

#include "facilities.h"
#include "http_client.h"
#include "web_view_handle.h"

#include <QCoroFuture>
#include <QFuture>
#include <QCoroTimer>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <vector>

namespace mivo::testing {

// QCoro::waitFor never returns when the task throws; this one hands the exception on.
template <typename T> T waitFor(QCoro::Task<T> task) {
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor([&]() -> QCoro::Task<> {
            try {
                co_await std::move(task);
            } catch (...) {
                error = std::current_exception();
            }
        }());
        if (error) std::rethrow_exception(error);
    } else {
        std::optional<T> result;
        QCoro::waitFor([&]() -> QCoro::Task<> {
            try {
                result.emplace(co_await std::move(task));
            } catch (...) {
                error = std::current_exception();
            }
        }());
        if (error) std::rethrow_exception(error);
        return std::move(*result);
    }
}

// Waits for a QFuture, such as a log append, while the event loop runs.
inline void waitFor(QFuture<void> future) {
    QCoro::waitFor([](QFuture<void> f) -> QCoro::Task<> { co_await f; }(std::move(future)));
}

// Lets a coroutine yield to the event loop, as a real platform call does.
inline QCoro::Task<> nextTurn() {
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

class FakeVersionProvider final : public VersionProvider {
public:
    std::optional<AppVersionInfo> answer;  // nothing: the provider fails
    bool holdAnswer = false;               // no answer at all while set
    int pending = 0;                       // asked, not answered yet
    QCoro::Task<AppVersionInfo> loadVersionInfo() override {
        ++pending;
        co_await nextTurn();
        while (holdAnswer) co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        --pending;
        if (!answer) throw FacilityError("no version resource");
        // A copy: co_return of a member would move out of it.
        AppVersionInfo copy = *answer;
        co_return copy;
    }
};

class FakeDirectoryProvider final : public DirectoryProvider {
public:
    std::optional<std::filesystem::path> folder;
    std::optional<std::filesystem::path> applicationSupportFolder() const override {
        return folder;
    }
};

class FakeLauncher final : public UrlLauncher {
public:
    std::vector<QUrl> launched;
    bool answer = true;
    QCoro::Task<bool> launchExternally(const QUrl& uri) override {
        launched.push_back(uri);
        co_await nextTurn();
        co_return answer;
    }
};

class FakePlatformInfo final : public PlatformInfo {
public:
    std::string host = "sales-pc";
    std::string os = "Windows 10 Pro 22H2";
    std::string hostName() const override { return host; }
    std::string operatingSystemVersion() const override { return os; }
};

class FakeClock final : public Clock {
public:
    std::chrono::system_clock::time_point time{std::chrono::seconds(1741079107)};
    std::chrono::system_clock::time_point now() const override { return time; }
};

// The dock's entry: every badge it was asked to show, in order.
class FakeAppBadge final : public AppBadgeDisplay {
public:
    std::vector<AppBadge> shown;
    void showBadge(const AppBadge& badge) override { shown.push_back(badge); }
};

// A scripted web view: answers each script with what the test set, and records calls.
class FakeWebView final : public WebViewHandle {
public:
    std::vector<QUrl> loadedUrls;
    int reloads = 0;
    std::vector<QString> evaluatedScripts;
    std::function<nlohmann::ordered_json(const QString&)> evaluate = [](const QString&) {
        return nlohmann::ordered_json(nullptr);
    };
    std::map<QString, ScriptHandler> handlers;
    DroppedCallsHandler droppedCalls;
    QUrl pageUrl;

    QCoro::Task<> loadRequest(const QUrl& url) override {
        loadedUrls.push_back(url);
        co_await nextTurn();
    }
    QCoro::Task<> reloadPage() override {
        ++reloads;
        co_await nextTurn();
    }
    QCoro::Task<nlohmann::ordered_json> evaluateScript(const QString& script) override {
        evaluatedScripts.push_back(script);
        co_await nextTurn();
        co_return evaluate(script);  // may throw WebViewError
    }
    void addScriptHandler(const QString& name, ScriptHandler handler) override {
        handlers[name] = std::move(handler);
    }
    void setDroppedCallsHandler(DroppedCallsHandler handler) override {
        droppedCalls = std::move(handler);
    }
    QUrl currentPageUrl() const override { return pageUrl; }
};

// Facilities for a controller under test, each reachable for the test to program.
struct FakePlatform {
    std::shared_ptr<FakeVersionProvider> version = std::make_shared<FakeVersionProvider>();
    std::shared_ptr<FakeDirectoryProvider> directories = std::make_shared<FakeDirectoryProvider>();
    std::shared_ptr<FakeLauncher> launcher = std::make_shared<FakeLauncher>();
    std::shared_ptr<FakePlatformInfo> platformInfo = std::make_shared<FakePlatformInfo>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<HttpClient> http;
    std::shared_ptr<FakeAppBadge> badge = std::make_shared<FakeAppBadge>();

    Facilities facilities() const {
        return Facilities{version, directories, launcher, platformInfo, clock, http, badge};
    }
};

} // namespace mivo::testing
