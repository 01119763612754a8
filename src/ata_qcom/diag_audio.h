#pragma once
// Factory group 15: audio, and the headset and vibrator node helpers.
#include <string>
#include <vector>

// The speaker-amplifier calibration items by the request's item number:
// "rel", "f0l", "rer", "f0r".
extern std::vector<std::string> spk_cali_items;

// The headset switch state; -1 when the node cannot be opened, -2 when it
// cannot be read.
int get_headset_info();
// Writes the value and a line feed to the vibrator's enable node: 0 when all
// of it was written, -1 when not, the error number when it cannot be opened.
int sendit(int value);
int vibrator_on(int ms);
int vibrator_off();
