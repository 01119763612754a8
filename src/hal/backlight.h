#pragma once
// The display backlight levels of the configuration section "backlight":
// the main display and the secondary one.
#include <string>

#include "hal/halBase.h"

struct backlight_node {
  std::string file;  // the level file
};

class backlight : public halBase {
 public:
  explicit backlight(interfaceConf* conf);
  ~backlight() override;
  // Owns its nodes.
  backlight(const backlight&) = delete;
  backlight& operator=(const backlight&) = delete;

  // `which` 0 is the main display, 1 the secondary one; anything else fails.
  bool opt_backlight(int which, int level);
  // Writes the level in decimal over the node's file; true when bytes were
  // written.
  bool ctrBackLight(backlight_node* node, int level);
  // A new node from the section member `key`; never null.
  backlight_node* initBackLightConfig(std::string key);

  backlight_node* main;
  backlight_node* sub;
};
