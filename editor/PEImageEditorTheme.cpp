#include "editor/PEImageEditorTheme.h"

#include "editor/EditorResetStage.h"
#include "editor/PEImageEditorThemeDelegate.h"
#include "editor/PEToolbarMenuItem.h"
#include "editor/categories/UIImage+Utility.h"
#include "platform/base/ProcessResets.h"
#include "platform/foundation/NSBundle.h"
#include "platform/quartzcore/CALayer.h"
#include "platform/text/UIFont.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"

// Defaults: a white background, a white toolbar at 80% opacity with black text in the 10-point
// system font, and the selected button in cyan at 20% opacity.
PEImageEditorTheme::PEImageEditorTheme()
    : backgroundColor_(UIColor::whiteColor()),
      toolbarColor_(UIColor::colorWithWhiteAlpha(1.0, 0.8)),
      toolbarTextColor_(UIColor::blackColor()),
      toolbarSelectedButtonColor_(UIColor::cyanColor()->colorWithAlphaComponent(0.2)),
      toolbarTextFont_(UIFont::systemFontOfSize(10)) {}

// Function-local statics exist from their first use, so the lock and the instance are ready
// whatever order other files' static objects are built in.
std::mutex& PEImageEditorTheme::instanceMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<PEImageEditorTheme>& PEImageEditorTheme::instance() {
    static std::shared_ptr<PEImageEditorTheme> shared;
    return shared;
}

// Makes the theme on first use, and again on the first use after a reset.
std::shared_ptr<PEImageEditorTheme> PEImageEditorTheme::theme() {
    std::lock_guard lock(instanceMutex());
    if (!instance()) {
        instance() = make<PEImageEditorTheme>();
    }
    return instance();
}

// Makes the shared theme only when none exists yet. A second call, or a call after theme() has
// run, gets null, so the caller can tell whether it made the instance.
std::shared_ptr<PEImageEditorTheme> PEImageEditorTheme::alloc() {
    std::lock_guard lock(instanceMutex());
    if (instance()) {
        return nullptr;
    }
    instance() = make<PEImageEditorTheme>();
    return instance();
}

// Callers that still hold the old theme keep it alive; the next theme() builds a new one.
void PEImageEditorTheme::resetForTesting() {
    std::lock_guard lock(instanceMutex());
    instance().reset();
}

namespace {
// Registered while statics are built, so the process-wide reset at the editor stage clears the
// theme between tests.
const ProcessResets::Registration kPEImageEditorThemeReset(kEditorResetStage,
                                                           &PEImageEditorTheme::resetForTesting);
} // namespace

// An empty path means the main bundle holds no bundle of that name; the answer is then null and
// the cache is left as it is. The cache is replaced only when the path differs, for example after
// bundleName_ changes.
std::shared_ptr<NSBundle> PEImageEditorTheme::bundle() const {
    const std::string path = NSBundle::mainBundle()->pathForResourceOfType(bundleName_, "bundle");
    if (path.empty()) {
        return nullptr;
    }
    if (!bundle_ || bundle_->bundlePath() != path) {
        bundle_ = NSBundle::bundleWithPath(path);
    }
    return bundle_;
}

std::shared_ptr<UIImage> PEImageEditorTheme::imageNamedImage(const std::string& className,
                                                             const std::string& fileName) {
    auto theme = PEImageEditorTheme::theme();
    auto bundle = theme->bundle();
    if (!bundle) {
        return nullptr;
    }
    // The path is only built, not checked; a missing file is left to the loader.
    return Utility::fastImageWithContentsOfFile(bundle->bundlePath() + "/" + className + "/" +
                                                theme->toolIconColor() + "/" + fileName);
}

std::string PEImageEditorTheme::localizedStringWithDefault(const std::string& key,
                                                           const std::string& defaultValue) {
    // With an empty value the main bundle answers the key itself when it has no
    // translation: only a different text counts as the application's own.
    std::string text = NSBundle::mainBundle()->localizedStringForKeyValueTable(key, "", "");
    if (text != key) {
        return text;
    }
    // When the application has no translation, the editor bundle answers with defaultValue for a
    // key it lacks.
    if (auto bundle = theme()->bundle()) {
        return bundle->localizedStringForKeyValueTable(key, defaultValue, "");
    }
    // Without the editor bundle, as with a bundle that lacks the key.
    return defaultValue.empty() ? key : defaultValue;
}

// The delegate's view wins when it gives one. Otherwise each call makes a new large white spinner
// on an 80 by 80 square of 60%-opaque black with corners rounded by 5.
std::shared_ptr<UIView> PEImageEditorTheme::indicatorView() {
    if (auto delegate = theme()->delegate()) {
        if (auto view = delegate->imageEditorThemeActivityIndicatorView()) {
            return view;
        }
    }
    auto indicator = UIActivityIndicatorView::initWithActivityIndicatorStyle(
        UIActivityIndicatorViewStyle::WhiteLarge);
    indicator->setFrame(CGRectMake(0, 0, 80, 80));
    indicator->setBackgroundColor(UIColor::colorWithWhiteAlpha(0.0, 0.6));
    indicator->layer()->setCornerRadius(5);
    return indicator;
}

// The theme is the one place where the editor and the tools make their menu items.
std::shared_ptr<PEToolbarMenuItem> PEImageEditorTheme::menuItemWithFrameTargetActionToolInfo(
    const CGRect& frame, std::weak_ptr<NSObject> target, UIGestureRecognizer::Action action,
    const std::shared_ptr<PEImageToolInfo>& toolInfo) {
    return PEToolbarMenuItem::initWithFrameTargetActionToolInfo(frame, std::move(target),
                                                                std::move(action), toolInfo);
}
