// An ad view of a banner's size whose page is the scripted web-view engine: the test plays
// the page through `engine`. Declare it after the task environment.
#pragma once

#include "ads/render/adview/ZADAdView.h"
#include "tests/support/webkit/FakeWebViewEngine.h"

#include <memory>

struct ScriptedAdView {
    ScriptedAdView()
        : adView(
              (FakeWebViewEngine::install(), ZADAdView::initWithFrame(CGRectMake(0, 0, 320, 50)))),
          engine(FakeWebViewEngine::latest()) {}

    std::shared_ptr<ZADAdView> adView;
    FakeWebViewEngine* engine;
};
