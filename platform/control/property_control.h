#pragma once
// Test control of the property stand-in. The store is the phone's property
// area, shared with the sandbox's getprop and setprop tools; every value set
// is also kept as one file per property below kPropertyDir, for people and
// station scripts to read.
#include <string>

namespace sim_props {

constexpr const char* kPropertyDir = "/sim/properties";

void set(const std::string& name, const std::string& value);
void clear(const std::string& name);
std::string get(const std::string& name);
// The next property_set call fails (returns -1) without storing anything.
void failNextSet();

}  // namespace sim_props
