// A calendar event before and after it is saved: its title, notes, place and times. Made
// for a store, which gives it an identifier when it saves it. Main thread.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/foundation/NSDate.h"

#include <memory>
#include <optional>
#include <string>

class EKEventStore;

class EKEvent : public NSObject {
    NS_OBJECT(EKEvent)
public:
    static std::shared_ptr<EKEvent> eventWithEventStore(const std::shared_ptr<EKEventStore>& store);
    static std::shared_ptr<EKEvent> alloc() { return eventWithEventStore(nullptr); }

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::string& notes() const { return notes_; }
    void setNotes(std::string notes) { notes_ = std::move(notes); }
    const std::string& location() const { return location_; }
    void setLocation(std::string location) { location_ = std::move(location); }
    const std::optional<NSDate>& startDate() const { return startDate_; }
    void setStartDate(std::optional<NSDate> date) { startDate_ = date; }
    const std::optional<NSDate>& endDate() const { return endDate_; }
    void setEndDate(std::optional<NSDate> date) { endDate_ = date; }
    // Empty until saved.
    const std::string& eventIdentifier() const { return eventIdentifier_; }
    void setEventIdentifier(std::string identifier) { eventIdentifier_ = std::move(identifier); }
    std::shared_ptr<EKEventStore> eventStore() const { return eventStore_.lock(); }

protected:
    EKEvent() = default;

private:
    std::string title_;
    std::string notes_;
    std::string location_;
    std::optional<NSDate> startDate_;
    std::optional<NSDate> endDate_;
    std::string eventIdentifier_;
    std::weak_ptr<EKEventStore> eventStore_;
};
