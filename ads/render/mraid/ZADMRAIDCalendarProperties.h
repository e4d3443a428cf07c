// The fields of a calendar event a rich-media creative proposes ("createCalendarEvent"):
// "start" and "end" as ISO 8601 dates with seconds and a numeric zone
// ("2026-12-24T18:00:00+01:00", or "Z" for GMT), and the texts "summary", "description"
// and "location". A missing key, or a date written otherwise, leaves its field empty; the
// properties themselves are always made. Main thread.
#pragma once

#include "ads/render/zmsg/ZADNotification.h"
#include "platform/base/NSObject.h"
#include "platform/foundation/NSDate.h"

#include <memory>
#include <optional>
#include <string>

class NSDateFormatter;

class ZADMRAIDCalendarProperties : public NSObject {
    NS_OBJECT(ZADMRAIDCalendarProperties)
public:
    using Parameters = ZADNotification::Parameters;
    static constexpr const char* kDateFormat = "yyyy-MM-dd'T'HH:mm:ssZZZZZ";

    static std::shared_ptr<ZADMRAIDCalendarProperties>
    initWithDictionary(const Parameters& dictionary);
    // The one formatter of event dates, made on first use.
    static const NSDateFormatter& dateFormatter();

    const std::optional<NSDate>& startTime() const { return startTime_; }
    const std::optional<NSDate>& endTime() const { return endTime_; }
    const std::optional<std::string>& summary() const { return summary_; }
    const std::optional<std::string>& eventDescription() const { return eventDescription_; }
    const std::optional<std::string>& location() const { return location_; }

protected:
    ZADMRAIDCalendarProperties() = default;

private:
    std::optional<NSDate> startTime_;
    std::optional<NSDate> endTime_;
    std::optional<std::string> summary_;
    std::optional<std::string> eventDescription_;
    std::optional<std::string> location_;
};
