#pragma once
// One configured LED node of the "light" and "flashLight" sections: the
// file to write, the texts that switch the LED on and off, and whether a
// companion switch node must be written with it.
#include <json/json.h>

#include <string>

struct led_node {
  std::string file;
  std::string open;
  std::string close;
  bool needSwitch = false;
};

// Fills `node` from the section's object member `key`: "file", "open" and
// "close" when each is a JSON string, "needSwitch" when it is a JSON
// boolean; every other member logs "<member> config err." at level 5 under
// the caller's function name `func` and keeps its empty value.
void readLedNode(const Json::Value& section, const std::string& key, led_node& node,
                 const char* func);

// Appends the node's "open" (on) or "close" text to its file, then, when it
// needs its switch, the companion's text to the companion's file; true when
// every file took its text. A missing node, or a missing companion that is needed,
// logs "node is null or switch_node is null" under `func` and fails.
bool switchLedNode(const led_node* node, const led_node* companion, bool on, const char* func);
