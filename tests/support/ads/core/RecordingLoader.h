// A load controller for the core controller's tests: it asks for an ad URL with a slot
// name (and any extra parameters), and writes down every call it gets and whether each
// came on the main thread.
#pragma once

#include "ads/core/ZADAd.h"
#include "ads/core/ZADSDKCoreControllerDelegate.h"
#include "ads/signals/ZADCSITimeRecorder.h"
#include "platform/base/NSThread.h"
#include "platform/foundation/NSError.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class RecordingLoader : public ZADSDKCoreControllerDelegate {
public:
    explicit RecordingLoader(std::string slotname, long adType = kBannerAd)
        : slotname_(std::move(slotname)), adType_(adType) {}

    std::shared_ptr<ZADCSITimeRecorder> adLoadActionTimeRecorder() override { return recorder; }
    // Starts from extraParameters, then writes request_id and slotname over any same-named extra
    // keys; with withoutParameters set the call is still noted but no dictionary is returned.
    std::optional<PlistValue::Dictionary> requestParameters() override {
        note("parameters");
        if (withoutParameters) {
            return std::nullopt;
        }
        PlistValue::Dictionary parameters = extraParameters;
        parameters["request_id"] = requestID();
        parameters["slotname"] = slotname_;
        return parameters;
    }
    long requestedAdType() override { return adType_; }
    // Set on the controller's queue, read on the main thread.
    void setRequestID(const std::string& id) override {
        std::lock_guard hold(lock_);
        requestID_ = id;
    }
    std::string requestID() const override {
        std::lock_guard hold(lock_);
        return requestID_;
    }
    // Notes one line such as "loadAdURL a=1 b=2", with the pairs in the order the parameters
    // iterate.
    void loadAdURLWithParameters(const MessageParameters& parameters) override {
        std::string line = "loadAdURL";
        for (const auto& [name, value] : parameters) {
            line += " " + name + "=" + value;
        }
        note(line);
    }
    // Only the latest ad and headers are kept; a later load overwrites an earlier one's.
    void loadAdHeaders(const std::shared_ptr<ZADAd>& ad,
                       const PlistValue::Dictionary& headers) override {
        loadedAd = ad;
        loadedHeaders = headers;
        note("loadAd");
    }
    void invalidJavaScriptRequest() override { note("invalid"); }
    void failedJavaScriptFile() override { note("failedJavaScriptFile"); }
    // The error must be non-null, since its code goes into the noted line, e.g. "error 3".
    void adURLRequestDidFailWithError(const std::shared_ptr<NSError>& error) override {
        failure = error;
        note("error " + std::to_string(error->code()));
    }

    // One recorder per loader, made with the "load_ad_ios" action and handed back unchanged on
    // every call.
    std::shared_ptr<ZADCSITimeRecorder> recorder =
        ZADCSITimeRecorder::initWithAction("load_ad_ios");
    PlistValue::Dictionary extraParameters;
    bool withoutParameters = false;
    std::vector<std::string> calls;
    // Stays true only while every noted call came on the main thread; one call elsewhere clears it
    // for good.
    bool allOnMainThread = true;
    std::shared_ptr<ZADAd> loadedAd;
    PlistValue::Dictionary loadedHeaders;
    std::shared_ptr<NSError> failure;

private:
    void note(std::string call) {
        allOnMainThread = allOnMainThread && NSThread::isMainThread();
        calls.push_back(std::move(call));
    }
    std::string slotname_;
    long adType_;
    // mutable so the const requestID() can lock it.
    mutable std::mutex lock_;
    std::string requestID_;
};
