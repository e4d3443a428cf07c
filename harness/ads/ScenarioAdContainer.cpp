/*
 * Checks the three words of an ad-container command and presents a ZADAdViewController over the
 * key window's topmost presented screen, wrapping a plain test screen built here. show runs
 * checkArguments first, so the ad unit, position and request kind reach the container only when
 * all three are valid. Its errors carry code 2 in ScenarioAdLoadsErrorDomain, where the load
 * refusals use code 1.
 */
#include "harness/ads/ScenarioAdContainer.h"

#include "ads/core/public/ZADRequest.h"
#include "ads/core/public/ZEZRequest.h"
#include "ads/formats/public/ZADAdViewController.h"
#include "harness/ads/ScenarioAdLoads.h"
#include "platform/text/UIFont.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

namespace {

std::shared_ptr<NSError> containerRefused(const std::string& why) {
    return makeError(ScenarioAdLoadsErrorDomain, 2, why);
}

// A screen of nothing but a title and a line, so that the banner's space shows.
std::shared_ptr<UIView> plainTestScreen() {
    const CGRect bounds = UIScreen::mainScreen()->bounds();
    auto screen = UIView::initWithFrame(bounds);
    screen->setBackgroundColor(UIColor::colorWithRedGreenBlueAlpha(0.93, 0.95, 0.98, 1));
    // The title sits 40 points above the vertical middle and the line sits at the middle. Flexible
    // top and bottom margins keep both near the middle if the screen's height changes.
    auto title =
        UILabel::initWithFrame(CGRectMake(0, bounds.size.height / 2 - 40, bounds.size.width, 30));
    title->setText("Plain test screen");
    title->setFont(UIFont::boldSystemFontOfSize(22));
    title->setTextAlignment(NSTextAlignment::Center);
    title->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                               UIViewAutoresizingFlexibleTopMargin |
                               UIViewAutoresizingFlexibleBottomMargin);
    screen->addSubview(title);
    auto line =
        UILabel::initWithFrame(CGRectMake(0, bounds.size.height / 2, bounds.size.width, 24));
    line->setText("Swipe the banner to the right to hide it");
    line->setFont(UIFont::systemFontOfSize(14));
    line->setTextAlignment(NSTextAlignment::Center);
    line->setAutoresizingMask(title->autoresizingMask());
    screen->addSubview(line);
    // The screen's foot, which rises above the banner while it shows.
    auto foot =
        UILabel::initWithFrame(CGRectMake(0, bounds.size.height - 36, bounds.size.width, 36));
    foot->setText("Foot of the test screen");
    foot->setFont(UIFont::systemFontOfSize(13));
    foot->setTextAlignment(NSTextAlignment::Center);
    foot->setBackgroundColor(UIColor::colorWithRedGreenBlueAlpha(0.80, 0.84, 0.90, 1));
    // The foot is 36 points tall and full width, pinned to the bottom edge by its flexible top
    // margin.
    foot->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                              UIViewAutoresizingFlexibleTopMargin);
    screen->addSubview(foot);
    return screen;
}

} // namespace

ErrorOr<void> ScenarioAdContainer::checkArguments(const std::vector<std::string>& arguments) {
    // Exactly three words with a non-empty ad unit. For example {"unit", "top", "zez"} passes,
    // while a fourth word or an empty unit gets the usage line.
    if (arguments.size() != 3 || arguments[0].empty()) {
        return containerRefused(std::string("usage: ") + kUsage);
    }
    if (arguments[1] != "top" && arguments[1] != "bottom") {
        return containerRefused("the banner stands at the \"top\" or the \"bottom\", not '" +
                                arguments[1] + "'");
    }
    if (arguments[2] != "plain" && arguments[2] != "zez") {
        return containerRefused("the request is \"plain\" or \"zez\", not '" + arguments[2] + "'");
    }
    return {};
}

ErrorOr<std::shared_ptr<ZADAdViewController>>
ScenarioAdContainer::show(const std::vector<std::string>& arguments) {
    if (auto checked = checkArguments(arguments); checked.hasError()) {
        return checked.error();
    }
    const auto window = UIApplication::sharedApplication()->keyWindow();
    auto top = window ? window->rootViewController() : nullptr;
    // Presents from the last screen in the presented chain, the one currently on top.
    while (top && top->presentedViewController()) {
        top = top->presentedViewController();
    }
    if (!top) {
        return containerRefused("there is no screen to show the banner container over");
    }
    auto container = ZADAdViewController::init();
    // Position and request kind were already checked, so anything but "zez" is a plain request and
    // anything but "top" is the bottom, which gets 0.
    container->setRequest(arguments[2] == "zez" ? ZEZRequest::request() : ZADRequest::request());
    container->setAdViewPositionVertical(arguments[1] == "top" ? 1 : 0);
    container->setAllowsHidingAds(true);
    container->setAdViewAdUnitID(arguments[0]);
    // As an application gives its content: the container wraps it and makes its banner.
    container->setView(plainTestScreen());
    // Presented without animation or a completion block; the container is returned so the scenario
    // can keep it.
    top->presentViewControllerAnimatedCompletion(container, false, nullptr);
    return container;
}
