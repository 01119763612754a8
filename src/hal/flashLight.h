#pragma once
// The camera flash LEDs of the configuration section "flashLight": the rear
// flash in its warm ("hot") and cold colour temperatures with their shared
// switch node, and the front flash with its own switch node.
#include <string>

#include "hal/halBase.h"
#include "hal/led_node.h"

struct flash_node : led_node {};

class flashLight : public halBase {
 public:
  explicit flashLight(interfaceConf* conf);
  ~flashLight() override;
  // Owns its nodes.
  flashLight(const flashLight&) = delete;
  flashLight& operator=(const flashLight&) = delete;

  // The second argument is not used.
  bool opt_front_flashLight(bool on, bool);
  // The cold LED when `cold`, the warm one otherwise.
  bool opt_back_flashLight(bool on, bool cold);
  bool ctrFlash(flash_node* node, flash_node* switchNode, bool on);
  // A new node from the section member `key`; never null.
  flash_node* initFlashConfig(std::string key);

  flash_node* hot;
  flash_node* cold;
  flash_node* switch_node;  // the key "switch": companion of hot and cold
  flash_node* front;
  flash_node* frontSwitch;
};
