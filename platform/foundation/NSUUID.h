// Random (version 4) UUIDs as text, drawn from GLib's generator.
#pragma once

#include <string>

class NSUUID {
public:
    // Upper-case, as the platform writes one ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F").
    static std::string UUIDString();
    // Lower-case, for files whose readers expect it.
    static std::string lowercaseUUIDString();
};
