// A core page for tests of the loading core, without the rendering layer: its load ends
// when the test says so, it writes down the loads asked of it, the commands it ran (those
// sent before its load run when it has loaded) and the notifications posted to it. The core
// controller calls it from its queue and the thread pool: its record is locked.
#pragma once

#include "ads/core/ZADSDKCorePage.h"
#include "ads/core/ZADSDKCoreWebViewNotification.h"
#include "platform/base/Locked.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class FakeCorePage : public ZADSDKCorePage, public std::enable_shared_from_this<FakeCorePage> {
public:
    struct Notification {
        std::string name;
        std::optional<PlistValue::Dictionary> userInfo;
        bool operator==(const Notification&) const = default;
    };

    // The load under way ends, loaded or failed: its observers hear of it, on this thread.
    void finishLoad(bool loaded = true) {
        auto observers = record_.withLock([&](Record& record) {
            record.state = loaded ? Loaded : LoadFailed;
            if (loaded) {
                record.loadedOnce = true;
                record.commands.insert(record.commands.end(), record.waiting.begin(),
                                       record.waiting.end());
                record.waiting.clear();
            }
            return std::exchange(record.observers, {});
        });
        for (const auto& weak : observers) {
            if (auto observer = weak.lock()) {
                observer->didFinishLoadingSDKCoreInSDKCoreWebView(shared_from_this());
            }
        }
    }

    size_t loadsAsked() const {
        return record_.withLock([](const Record& record) { return record.loadsAsked; });
    }
    std::vector<std::string> commands() const {
        return record_.withLock([](const Record& record) { return record.commands; });
    }
    std::vector<Notification> notifications() const {
        return record_.withLock([](const Record& record) { return record.notifications; });
    }

    void refreshSDKCoreAndNotifyObserver(
        const std::shared_ptr<ZADSDKCoreWebViewNotification>& observer) override {
        record_.withLock([&](Record& record) {
            if (record.state != LoadRequested) {
                record.state = LoadRequested;
                ++record.loadsAsked;
            }
            keep(record, observer);
        });
    }
    void addObserverForOneTimeNotification(
        const std::shared_ptr<ZADSDKCoreWebViewNotification>& observer) override {
        const bool ended = record_.withLock([&](Record& record) {
            if (record.state == Loaded || record.state == LoadFailed) {
                return true;
            }
            keep(record, observer);
            return false;
        });
        if (ended && observer) {
            observer->didFinishLoadingSDKCoreInSDKCoreWebView(shared_from_this());
        }
    }
    void enqueueJavaScriptCommand(std::string command) override {
        record_.withLock([&](Record& record) {
            (record.state == Loaded ? record.commands : record.waiting).push_back(command);
        });
    }
    void
    postJSNotificationUserInfo(const std::string& name,
                               const std::optional<PlistValue::Dictionary>& userInfo) override {
        record_.withLock([&](Record& record) { record.notifications.push_back({name, userInfo}); });
    }
    State state() const override {
        return record_.withLock([](const Record& record) { return record.state; });
    }
    bool hasSDKCoreLoadedAtLeastOnce() const override {
        return record_.withLock([](const Record& record) { return record.loadedOnce; });
    }
    void setSDKCoreDelegate(std::weak_ptr<ZADSDKCoreZMSGHandlerDelegate>) override {}

    // No active-view unit is kept: the core's tests run none on a core page.
    void setActiveViewObserverForActiveViewID(const std::shared_ptr<ZADActiveViewObserver>&,
                                              uint64_t) override {}
    void removeActiveViewObserverForActiveViewID(uint64_t) override {}
    void clearAllActiveViewInstances() override {}
    bool isActiveViewRunning() const override { return false; }

private:
    struct Record {
        State state = NotLoaded;
        bool loadedOnce = false;
        size_t loadsAsked = 0;
        std::vector<std::weak_ptr<ZADSDKCoreWebViewNotification>> observers;
        std::vector<std::string> waiting;
        std::vector<std::string> commands;
        std::vector<Notification> notifications;
    };

    // An observer hears of a load's end once, however often it was added.
    static void keep(Record& record,
                     const std::shared_ptr<ZADSDKCoreWebViewNotification>& observer) {
        if (observer && std::none_of(record.observers.begin(), record.observers.end(),
                                     [&](const auto& kept) { return kept.lock() == observer; })) {
            record.observers.push_back(observer);
        }
    }

    Locked<Record> record_;
};
