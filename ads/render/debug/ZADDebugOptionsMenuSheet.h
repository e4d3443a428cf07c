// The ad engine's hidden debug menu, opened by a wiggle on an ad. With the in-app preview
// switched on by the server (a true "enable_in_app_preview_dialog" and a parsable
// "in_app_preview_url" among the settings) it first offers "Debug Options": the creative
// information or the preview page in the in-app browser. Otherwise it goes straight to
// "Debug Creative Information": the ad's debug text (from its response) with "Copy" (to the
// general pasteboard) and "Report" (a bad-ad report POSTed to the ad server), or a notice
// that there is none, with only "OK".
//
// The server's debug text is shown cut to its first kMaximumShownLength bytes, so that a
// response cannot fill the screen or the event log; Copy and Report carry it whole. The
// report's body is {"debugHeader": text} and nothing else: no identifier of the device.
//
// Main thread. The alerts hold the sheet weakly: whoever shows it keeps it.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/uikit/UIAlertViewDelegate.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

class NSURL;
class UIAlertView;
class UIViewController;

class ZADDebugOptionsMenuSheet : public NSObject, public UIAlertViewDelegate {
    NS_OBJECT(ZADDebugOptionsMenuSheet)
public:
    static constexpr const char* kEnableInAppPreviewDialogKey =
        "/zivido/ads/enable_in_app_preview_dialog";
    static constexpr const char* kInAppPreviewURLKey = "/zivido/ads/in_app_preview_url";
    // A full URL; when empty, the ad server's own endpoint at kBadAdReportPath.
    static constexpr const char* kBadAdReportURLKey = "/zivido/ads/bad_ad_report_path";
    static constexpr const char* kBadAdReportPath = "/s/reportAd";
    static constexpr size_t kMaximumShownLength = 2000;
    // What the report reads of the server's answer, which it ignores anyway.
    static constexpr size_t kMaximumReportAnswerLength = 16 * 1024;

    static std::shared_ptr<ZADDebugOptionsMenuSheet> init() {
        return make<ZADDebugOptionsMenuSheet>();
    }

    // Keeps the text and the screen to present the preview from (weakly), then shows the
    // first alert.
    void showWithAdDebugDialogStringRootViewController(
        const std::optional<std::string>& adDebugDialogString,
        const std::shared_ptr<UIViewController>& rootViewController);
    void showCreativeInformationAlertView();
    // The preview page in the in-app browser, over the kept screen.
    void showInAppPreview();

    const std::shared_ptr<UIAlertView>& debugOptionsAlertView() const {
        return debugOptionsAlertView_;
    }
    const std::shared_ptr<UIAlertView>& creativeInformationAlertView() const {
        return creativeInformationAlertView_;
    }
    const std::shared_ptr<NSURL>& inAppPreviewURL() const { return inAppPreviewURL_; }

    void alertViewClickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) override;

protected:
    ZADDebugOptionsMenuSheet() = default;

private:
    void copyToPasteboard() const;
    void reportBadAd() const;

    std::optional<std::string> adDebugDialogString_;
    std::weak_ptr<UIViewController> viewController_;
    std::shared_ptr<NSURL> inAppPreviewURL_;
    std::shared_ptr<UIAlertView> debugOptionsAlertView_;
    std::shared_ptr<UIAlertView> creativeInformationAlertView_;
};
