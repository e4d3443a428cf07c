// Mediated slots over a scripted core page: the ad server is a loopback server that
// answers every request with no content, the scripted adapters start with none made, and a
// test hands a loading slot its mediation configuration as the server's answer.
#pragma once

#include "ads/base/public/ZADAdServer.h"
#include "ads/core/ZADInterstitialAd.h"
#include "ads/core/ZADSlot.h"
#include "platform/foundation/NSURL.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/ads/mediation/ScriptedAdapter.h"
#include "tests/support/ads/render/ScriptedCorePage.h"

#include <gtest/gtest.h>

#include <string>

class ScriptedMediationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ScriptedAdapter::made().clear();
        server.server().Get(R"(/.*)", [](const httplib::Request&, httplib::Response& response) {
            response.status = 204;
        });
        ASSERT_TRUE(server.start());
        ZADAdServer::setBaseURL(server.url(""));
        corePage = ScriptedCorePage::open();
        ASSERT_NE(corePage, nullptr);
    }
    void TearDown() override {
        ScriptedAdapter::made().clear();
        if (corePage) {
            ScriptedCorePage::end(*corePage, environment);
        }
    }

    // The slot, loading, gets this mediation configuration as its answer.
    void answerWithMediation(ZADSlot& slot, const std::string& json) {
        auto ad = ZADInterstitialAd::init();
        ad->setAdHTML(json);
        ad->setAdBaseURL(NSURL::URLWithString("https://ads.test/"));
        slot.loadAdHeaders(ad, {{"x-rozu-mediation", PlistValue("1")},
                                {"content-type", PlistValue("application/json")}});
        environment.runUntilIdle();
    }

    TaskEnvironment environment;
    TestHome home;
    LoopbackServer server;
    FakeWebViewEngine* corePage = nullptr;
};
