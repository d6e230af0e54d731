#pragma once

#include "facilities.h"
#include "http_client.h"
#include "web_view_handle.h"

#include <QCoroFuture>
#include <QFuture>
#include <QCoroTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <type_traits>
#include <vector>

namespace mivo::testing {

// How long one task or future may take before the test counts as hung.
inline constexpr std::chrono::milliseconds kTaskPatience = std::chrono::seconds(120);

// A hung task ends the test program at once, naming the wait, rather than at the test runner's
// own limit many minutes later. Nothing that the task still refers to may be left behind to
// run afterwards, so the program does not go on.
[[noreturn]] inline void endHungTest(std::chrono::milliseconds patience) {
    std::fprintf(stderr, "testing::waitFor: no answer within %lld ms\n",
                 static_cast<long long>(patience.count()));
    std::fflush(stderr);
    std::abort();
}

// Runs the event loop until the task ends, handing on its exception; QCoro::waitFor never
// returns when the task throws, nor when it hangs.
template <typename T>
T waitFor(QCoro::Task<T> task, std::chrono::milliseconds patience = kTaskPatience) {
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    bool done = false;
    QEventLoop loop;
    // A named closure: the coroutine reads its captures through it until the task ends.
    auto body = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                result.emplace(true);
            } else {
                result.emplace(co_await std::move(task));
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto runner = body();
    if (!done) {
        QTimer::singleShot(patience, &loop, [patience] { endHungTest(patience); });
        loop.exec();
    }
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) {
        return std::move(*result);
    }
}

// Waits for a QFuture, such as a log append, while the event loop runs.
inline void waitFor(QFuture<void> future, std::chrono::milliseconds patience = kTaskPatience) {
    waitFor([](QFuture<void> f) -> QCoro::Task<> { co_await f; }(std::move(future)), patience);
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

// Ticks only when the test says so.
class FakeTicker final : public Ticker {
public:
    std::function<void()> listener;
    void start(std::function<void()> tick) override { listener = std::move(tick); }
    void stop() override { listener = nullptr; }
    bool running() const { return static_cast<bool>(listener); }
    // Each tick, as a second passing would give it while the ticker runs.
    void tick(int count = 1) {
        for (int i = 0; i < count && listener; ++i) {
            const auto current = listener;
            current();
        }
    }
};

// A network that comes back, or a machine that wakes, when the test says so.
class FakeNetworkReachability final : public NetworkReachability {
public:
    std::function<void()> listener;
    void onReachableAgain(std::function<void()> l) override { listener = std::move(l); }
    void reachableAgain() {
        if (listener) listener();
    }
};

class FakeResumeWatch final : public ResumeWatch {
public:
    std::function<void()> listener;
    void onResumed(std::function<void()> l) override { listener = std::move(l); }
    void resumed() {
        if (listener) listener();
    }
};

// A scripted web view: answers each script with what the test set, and records calls.
// Answers every request with 200 and keeps what was sent.
class RecordingHttpClient final : public HttpClient {
public:
    struct Request {
        QUrl url;
        HeaderList headers;
        QByteArray body;
    };
    std::vector<Request> requests;

    QCoro::Task<int> post(QUrl url, HeaderList headers, QByteArray body,
                          std::chrono::milliseconds) override {
        requests.push_back({std::move(url), std::move(headers), std::move(body)});
        co_return 200;
    }

    // The bearer credential the last request carried.
    std::optional<QString> lastBearerToken() const {
        if (requests.empty()) return std::nullopt;
        for (const auto& [name, value] : requests.back().headers) {
            if (name == "Authorization" && value.startsWith("Bearer "))
                return QString::fromUtf8(value.mid(7));
        }
        return std::nullopt;
    }
};

class FakeDesktopNotifications final : public DesktopNotifications {
public:
    std::vector<DesktopNotification> shown;
    void show(const DesktopNotification& notification,
              std::function<void(std::optional<uint>)> done) override {
        shown.push_back(notification);
        done(static_cast<uint>(shown.size()));
    }
    void close(uint) override {}
    void onActivated(std::function<void(uint)>) override {}
    void onClosed(std::function<void(uint)>) override {}
};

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
    std::shared_ptr<FakeTicker> ticker = std::make_shared<FakeTicker>();
    std::shared_ptr<FakeNetworkReachability> network =
        std::make_shared<FakeNetworkReachability>();
    std::shared_ptr<FakeResumeWatch> resume = std::make_shared<FakeResumeWatch>();

    Facilities facilities() const {
        return Facilities{version, directories, launcher, platformInfo, clock, http, badge,
                          ticker, network, resume};
    }
};

} // namespace mivo::testing
