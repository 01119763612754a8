#pragma once
// Factory group 15: audio.
#include <string>
#include <vector>

// The speaker-amplifier calibration items by the request's item number:
// "rel", "f0l", "rer", "f0r".
extern std::vector<std::string> spk_cali_items;
