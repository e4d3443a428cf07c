/*
 * Builds the event's properties from the page's string parameters. The text lookup finds a key,
 * the date lookup runs the found text through the one shared formatter, and each field gets the
 * result or stays empty. Properties are returned even for an empty dictionary.
 */
#include "ads/render/mraid/ZADMRAIDCalendarProperties.h"

#include "platform/foundation/NSDateFormatter.h"

std::shared_ptr<ZADMRAIDCalendarProperties>
ZADMRAIDCalendarProperties::initWithDictionary(const Parameters& dictionary) {
    auto properties = make<ZADMRAIDCalendarProperties>();
    const auto text = [&dictionary](const char* key) -> std::optional<std::string> {
        auto found = dictionary.find(key);
        return found == dictionary.end() ? std::nullopt : std::optional(found->second);
    };
    const auto date = [&text](const char* key) -> std::optional<NSDate> {
        auto written = text(key);
        // A missing key and a text the formatter cannot parse both leave the date empty.
        return written ? dateFormatter().dateFromString(*written) : std::nullopt;
    };
    properties->startTime_ = date("start");
    properties->endTime_ = date("end");
    properties->summary_ = text("summary");
    properties->eventDescription_ = text("description");
    properties->location_ = text("location");
    return properties;
}

const NSDateFormatter& ZADMRAIDCalendarProperties::dateFormatter() {
    // The platform's locale "en_US_POSIX" fixes the digits and calendar; ours has only those.
    static const std::shared_ptr<NSDateFormatter> formatter = [] {
        auto made = NSDateFormatter::init();
        made->setDateFormat(kDateFormat);
        return made;
    }();
    return *formatter;
}
