#pragma once
// Indicator LEDs and the display backlight: the battery and button lights
// through the lights service, the coloured LED nodes and the backlight level
// through the files of the configuration section "light". The binding to
// the lights service (handle, death recipient, supported types) is one per
// process, shared by every object.
#include <string>

#include <android/hardware/light/2.0/ILight.h>
#include <android/hidl/base/1.0/IBase.h>
#include <hidl/HidlSupport.h>

#include "hal/halBase.h"
#include "hal/led_node.h"

struct light_node : led_node {};

// Empties the lights handle when the service dies; the supported types stay.
class lightDeath : public android::hardware::hidl_death_recipient {
 public:
  void serviceDied(uint64_t cookie, const android::wp<android::hidl::base::V1_0::IBase>& who) override;
};

class light : public halBase {
 public:
  // Binds the lights service when it is up, then reads the section.
  explicit light(interfaceConf* conf);
  ~light() override;
  // Owns its nodes.
  light(const light&) = delete;
  light& operator=(const light&) = delete;

  // Battery light in `color` (0xAARRGGBB).
  bool ctr_led(int color);
  // Battery light fully on or off.
  bool ctr_battery(bool on);
  // Button light on or off.
  bool ctr_keypad(bool on);
  // Writes the backlight level to the lcd_backlight file.
  bool ctr_lcd(int level);
  // The level in the lcd_backlight file; 0 when it cannot be read.
  int get_backlight();
  // Switches the red, blue, green and white nodes off, then, when `on`, the
  // one of exactly 0xFF0000, 0x0000FF, 0x00FF00 or 0xFFFFFF.
  bool ctr_node_led(bool on, int color);
  bool ctrLedNode(light_node* node, bool on);
  // A new node from the section member `key`; never null.
  light_node* initLightConfig(std::string key);

  light_node* red_led;
  light_node* blue_led;
  light_node* green_led;
  light_node* white_led;
  light_node* ir_led;  // configured; no operation uses it
  light_node* switch_node;  // the key "switch"
  light_node* lcd_backlight;  // only its file is used
};
