#pragma once
// The phone's property tools: the area seeded from the profile at start,
// and getprop and setprop over it.
#include <string>

// Creates the property area at `area` and stores the profile's "name=value"
// lines in it and as files below `mirror`; false with a message on failure.
bool seed_properties(const std::string& profileFile, const std::string& area,
                     const std::string& mirror);

// getprop NAME [DEFAULT]; getprop alone lists every property.
int getprop_main(int argc, char** argv);
// setprop NAME VALUE, recorded in the phone's command log.
int setprop_main(int argc, char** argv);
