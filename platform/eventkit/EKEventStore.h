// The user's calendar: the home's "Library/Calendars/Calendar.ics", an iCalendar file
// (written with libical) to which each saved event is added. Whether the app may write to
// it is remembered in the home ("Library/CalendarAccess.plist", key
// "EKAuthorizationStatus": 0 not asked, 1 restricted, 2 denied, 3 authorized); the first
// request for access is answered as a person would, by granting it, and remembered. Main
// thread, except where said.
#pragma once

#include "platform/base/NSObject.h"

#include <functional>
#include <memory>
#include <string>

class EKEvent;
class NSError;

enum class EKEntityType { Event = 0, Reminder = 1 };
enum class EKAuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };
enum class EKSpan { ThisEvent = 0, FutureEvents = 1 };

// EKErrorDomain's codes used here.
enum : long {
    EKErrorEventStoreNotAuthorized = 29,
    EKErrorNoStartDate = 2,
    EKErrorDatesInverted = 4,
    EKErrorCalendarUnreadable = 1000,
    EKErrorCalendarUnwritable = 1001,
};

class EKEventStore : public NSObject {
    NS_OBJECT(EKEventStore)
public:
    static constexpr const char* kErrorDomain = "EKErrorDomain";
    static constexpr const char* kCalendarFileName = "Library/Calendars/Calendar.ics";
    static constexpr const char* kAccessFileName = "Library/CalendarAccess.plist";
    // A calendar file larger than this is not read (nor added to).
    static constexpr size_t kMaximumCalendarFileSize = size_t{8} << 20;

    static std::shared_ptr<EKEventStore> init() { return make<EKEventStore>(); }
    static std::shared_ptr<EKEventStore> alloc() { return init(); }

    // As remembered in the current home; reminders are never authorized here.
    static EKAuthorizationStatus authorizationStatusForEntityType(EKEntityType type);
    // The completion runs on a global queue, as on the platform.
    void requestAccessToEntityTypeCompletion(
        EKEntityType type,
        std::function<void(bool granted, std::shared_ptr<NSError> error)> completion);
    // Forgets what it has read (nothing is cached here: every save reads the file anew).
    void reset() {}

    // Adds the event to the calendar file and gives it an identifier. Refused without
    // authorization, without a start, with an end before the start, or when the file
    // cannot be read as a calendar (it is left as it is) or written.
    bool saveEventSpanError(EKEvent& event, EKSpan span, std::shared_ptr<NSError>* error);
    // The path of the home's calendar file.
    static std::string calendarFilePath();

protected:
    EKEventStore() = default;
};
