// Writes dates as text and reads them back by a pattern of the platform's letters, on ICU:
// EEE and EEEE (weekday, short and long), d and dd (day), M and MM (month number), MMM and
// MMMM (month name, short and long), yy and yyyy (year), HH, mm and ss (time), z (the
// zone, "GMT"), Z to ZZZ (a numeric zone, "+0100") and ZZZZZ (ISO 8601's, "Z" or
// "+01:00"); other letters are refused, other characters and 'quoted' text stand for
// themselves (a blank reads any run of blanks). Names are English and times written GMT,
// the only locale and zone the system's formatters ask for. A text is read only when the
// whole of it matches and names a real date; a zone read is "GMT" or "UTC" for z, "Z" or
// "+HH:MM" for ZZZZZ; the weekday read is not checked against the date; a two-digit year
// is 19yy from 70 on, else 20yy. Reading and writing leave the formatter unchanged and
// may be called from several threads (they take turns: ICU's formatter is not for
// concurrent use); setting the pattern is not thread-safe.
#pragma once

#include "platform/base/Locked.h"
#include "platform/base/NSObject.h"
#include "platform/foundation/NSDate.h"

#include <memory>
#include <optional>
#include <string>

class NSDateFormatter : public NSObject {
    NS_OBJECT(NSDateFormatter)
public:
    static std::shared_ptr<NSDateFormatter> init() { return make<NSDateFormatter>(); }
    ~NSDateFormatter() override;

    void setDateFormat(std::string format);

    // Nothing when the text does not match the pattern or names no real date.
    std::optional<NSDate> dateFromString(const std::string& text) const;
    // Empty when the pattern holds a letter this formatter does not know.
    std::string stringFromDate(const NSDate& date) const;

private:
    // ICU's formatter for the pattern, with where its zones stand.
    struct Pattern;

    NSDateFormatter();

    // Null when the pattern is refused.
    std::unique_ptr<Locked<Pattern>> pattern_;
};
