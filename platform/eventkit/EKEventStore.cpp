/*
 * Keeps the app's calendar access and its saved events in two files under the home directory: a
 * property list holding the access status, and an iCalendar file read and written with libical.
 * Access is granted on the first request and recorded, and every status read goes back to that
 * file. A save checks access and dates, reads the whole calendar or starts an empty one, and
 * appends a new event with a fresh identifier. It then rewrites the file atomically and only after
 * that gives the event its identifier. Errors come back through an optional NSError slot, with one
 * code per cause.
 */
#include "platform/eventkit/EKEventStore.h"

#include "platform/dispatch/dispatch.h"
#include "platform/eventkit/EKEvent.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSData.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSPropertyListSerialization.h"
#include "platform/foundation/NSUUID.h"
#include "platform/foundation/PlistValue.h"

#include <libical/ical.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {

constexpr const char* kStatusKey = "EKAuthorizationStatus";

std::string homePath(const char* name) {
    return stringByAppendingPathComponent(NSHomeDirectory(), name);
}

std::shared_ptr<NSError> storeError(long code, const std::string& description) {
    return NSError::errorWithDomainCodeUserInfo(
        EKEventStore::kErrorDomain, code, {{"NSLocalizedDescription", PlistValue(description)}});
}

// Fills the error only when the caller gave a slot for it, and returns false so callers can return
// the result directly.
bool fail(std::shared_ptr<NSError>* error, long code, const std::string& description) {
    if (error) {
        *error = storeError(code, description);
    }
    return false;
}

// A failed write is only logged, and the caller goes on with the status it chose.
void writeStatus(EKAuthorizationStatus status) {
    const std::string path = homePath(EKEventStore::kAccessFileName);
    if (!NSPropertyListSerialization::writePropertyListToFileAtomically(
            PlistValue::Dictionary{{kStatusKey, static_cast<int>(status)}}, path)) {
        NSLog("EKEventStore: cannot write %@", path);
    }
}

// libical's objects, freed with their owners' functions.
struct ComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;
struct TextFree {
    void operator()(char* text) const { std::free(text); }
};

// Times are whole seconds in UTC. Floor also rounds times before 1970 downwards, so -0.5 s becomes
// -1 s, not 0.
icaltimetype utcTime(const NSDate& date) {
    return icaltime_from_timet_with_zone(
        static_cast<time_t>(std::floor(date.timeIntervalSince1970())), 0,
        icaltimezone_get_utc_timezone());
}

// The calendar file's product line names the program that wrote it.
std::string productIdentifier() {
    return "-//" + NSBundle::mainBundle()->bundleName() + "//Calendar//EN";
}

// A fresh identifier for a new event, unique enough for one person's calendar.
std::string newUID() {
    return NSUUID::lowercaseUUIDString() + "@" + NSBundle::mainBundle()->bundleName();
}

// The calendar in the file; a new empty one when there is no file; null (with `error`)
// when the file is there but no calendar can be read from it.
Component readCalendar(const std::string& path, std::shared_ptr<NSError>* error) {
    // A missing file, or one whose existence cannot be checked, starts a new calendar with version
    // and product lines. That calendar reaches disk only when a save succeeds.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        Component calendar(icalcomponent_new_vcalendar());
        icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
        icalcomponent_add_property(calendar.get(),
                                   icalproperty_new_prodid(productIdentifier().c_str()));
        return calendar;
    }
    // A file that cannot be read or is over the maximum size is reported as unreadable rather than
    // parsed.
    auto data = NSData::dataWithContentsOfFile(path, EKEventStore::kMaximumCalendarFileSize);
    if (!data || data->size() > EKEventStore::kMaximumCalendarFileSize) {
        fail(error, EKErrorCalendarUnreadable, "The calendar file cannot be read: " + path);
        return nullptr;
    }
    const std::string text(data->begin(), data->end());
    Component calendar(icalparser_parse_string(text.c_str()));
    // Text that parses to anything but a calendar is refused, so the next save fails rather than
    // overwriting that file.
    if (!calendar || icalcomponent_isa(calendar.get()) != ICAL_VCALENDAR_COMPONENT) {
        fail(error, EKErrorCalendarUnreadable, "The calendar file is not a calendar: " + path);
        return nullptr;
    }
    return calendar;
}

} // namespace

std::string EKEventStore::calendarFilePath() {
    return homePath(kCalendarFileName);
}

// Only events are covered, and any other type reads as Restricted. A missing or unreadable file,
// or a stored value outside 0 to 3, reads as NotDetermined, so the next request grants access
// again.
EKAuthorizationStatus EKEventStore::authorizationStatusForEntityType(EKEntityType type) {
    if (type != EKEntityType::Event) {
        return EKAuthorizationStatus::Restricted;
    }
    std::shared_ptr<NSError> error;
    const auto stored = NSPropertyListSerialization::propertyListWithContentsOfFile(
        homePath(kAccessFileName), &error, NSPropertyListSerialization::kMaxSettingsFileLength);
    if (!stored) {
        return EKAuthorizationStatus::NotDetermined;
    }
    const int64_t value = (*stored)[kStatusKey].integerValue();
    return value >= 0 && value <= 3 ? static_cast<EKAuthorizationStatus>(value)
                                    : EKAuthorizationStatus::NotDetermined;
}

// Only an undetermined status becomes Authorized and is written; Denied and Restricted stay as
// they are and report false. The completion runs later on a global queue, never before this
// returns, and is given no error.
void EKEventStore::requestAccessToEntityTypeCompletion(
    EKEntityType type, std::function<void(bool, std::shared_ptr<NSError>)> completion) {
    EKAuthorizationStatus status = authorizationStatusForEntityType(type);
    if (status == EKAuthorizationStatus::NotDetermined) {
        status = EKAuthorizationStatus::Authorized;
        writeStatus(status);
    }
    dispatch_async(dispatch_get_global_queue(0, 0), [status, completion = std::move(completion)] {
        if (completion) {
            completion(status == EKAuthorizationStatus::Authorized, nullptr);
        }
    });
}

// The span is ignored. Each save adds one new event to the file, so saving the same event twice
// stores it twice under two identifiers.
bool EKEventStore::saveEventSpanError(EKEvent& event, EKSpan, std::shared_ptr<NSError>* error) {
    if (authorizationStatusForEntityType(EKEntityType::Event) !=
        EKAuthorizationStatus::Authorized) {
        return fail(error, EKErrorEventStoreNotAuthorized,
                    "The app is not allowed to add events to the calendar.");
    }
    if (!event.startDate()) {
        return fail(error, EKErrorNoStartDate, "The event has no start date.");
    }
    const NSDate start = *event.startDate();
    // A missing end makes a zero-length event, and an end equal to the start is accepted.
    const NSDate end = event.endDate().value_or(start);
    if (end < start) {
        return fail(error, EKErrorDatesInverted, "The start date must be before the end date.");
    }
    const std::string path = calendarFilePath();
    Component calendar = readCalendar(path, error);
    if (!calendar) {
        return false;
    }
    const std::string uid = newUID();
    icalcomponent* vevent = icalcomponent_new_vevent();
    icalcomponent_add_property(vevent, icalproperty_new_uid(uid.c_str()));
    icalcomponent_add_property(vevent, icalproperty_new_dtstamp(utcTime(NSDate::date())));
    icalcomponent_add_property(vevent, icalproperty_new_dtstart(utcTime(start)));
    icalcomponent_add_property(vevent, icalproperty_new_dtend(utcTime(end)));
    icalcomponent_add_property(vevent, icalproperty_new_summary(event.title().c_str()));
    if (!event.notes().empty()) {
        icalcomponent_add_property(vevent, icalproperty_new_description(event.notes().c_str()));
    }
    if (!event.location().empty()) {
        icalcomponent_add_property(vevent, icalproperty_new_location(event.location().c_str()));
    }
    // The calendar takes ownership of the new event and frees it along with itself. The text comes
    // from libical's caller-owned serialiser and is released with free.
    icalcomponent_add_component(calendar.get(), vevent);
    const std::unique_ptr<char, TextFree> text(icalcomponent_as_ical_string_r(calendar.get()));
    std::error_code ec;
    // A failure to create the directory is not reported here; it is left to the write below to
    // surface.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    const std::string written = text ? text.get() : "";
    if (written.empty() || !NSData::writeToFileAtomically(
                               std::vector<uint8_t>(written.begin(), written.end()), path)) {
        return fail(error, EKErrorCalendarUnwritable,
                    "The calendar file cannot be written: " + path);
    }
    EventLog::record("saved", path);
    // The identifier is set only after the file is written, so a failed save leaves it as it was.
    event.setEventIdentifier(uid);
    return true;
}
