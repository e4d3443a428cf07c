// What the engine had a scripted page run through the ad view.
#pragma once

#include "ads/base/NSString+ZADJSONAdditions.h"
#include "ads/render/adview/ZADAdView.h"
#include "platform/foundation/PlistValue.h"
#include "tests/support/webkit/FakeWebViewEngine.h"

#include <string>
#include <vector>

// The script that tells a page its window's orientation, which every ad view sends once a
// page has loaded.
inline bool isOrientationScript(const std::string& command) {
    return command.starts_with("window.__defineGetter__('orientation',");
}

// The commands run asynchronously (each wrapped in the page's zero-delay timer),
// unwrapped, in order; the orientation script left out unless asked for.
inline std::vector<std::string> commandsRunIn(const FakeWebViewEngine& engine,
                                              bool withOrientation = false) {
    // The wrapper's two sides, found around a marker no command holds.
    const std::string marker = "\x01";
    const std::string wrapped = ZADAdView::JSCommandForAsynchronousScript(marker);
    const std::string prefix = wrapped.substr(0, wrapped.find(marker));
    const std::string suffix = wrapped.substr(prefix.size() + marker.size());
    std::vector<std::string> commands;
    for (const auto& script : engine.scripts) {
        if (script.starts_with(prefix) && script.ends_with(suffix)) {
            auto command =
                script.substr(prefix.size(), script.size() - prefix.size() - suffix.size());
            if (withOrientation || !isOrientationScript(command)) {
                commands.push_back(std::move(command));
            }
        }
    }
    return commands;
}

// The user info of every message named `name` that the engine sent the page
// (ZADAdView::postJSNotificationUserInfo), decoded from its JSON; "unreadable" for one
// that does not decode.
inline std::vector<PlistValue> messagesSentTo(const FakeWebViewEngine& engine,
                                              const std::string& name) {
    const std::string prefix =
        "ROZU_ReceiveMessage(" + ZADJSONAdditions::zad_JSONStringLiteral(name) + ", ";
    std::vector<PlistValue> userInfos;
    for (const auto& script : engine.scripts) {
        if (script.starts_with(prefix) && script.ends_with(");")) {
            auto json = ZADJSONAdditions::zad_decodedJSONObject(
                script.substr(prefix.size(), script.size() - prefix.size() - 2));
            userInfos.push_back(json.hasError() ? PlistValue("unreadable") : json.value());
        }
    }
    return userInfos;
}
