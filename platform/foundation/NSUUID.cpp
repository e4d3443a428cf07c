/*
 * Draws UUID text from GLib, copying it out; the upper-case form converts the lower-case one.
 */
#include "platform/foundation/NSUUID.h"

#include "platform/foundation/NSString.h"

#include <glib.h>

std::string NSUUID::UUIDString() {
    return NSString::uppercaseString(lowercaseUUIDString());
}

std::string NSUUID::lowercaseUUIDString() {
    gchar* made = g_uuid_string_random();
    std::string text(made);
    g_free(made);
    return text;
}
