#pragma once
// Battery and charger readings from the power-supply nodes named in section
// "batteryinfo", one path per key, read anew on every call.
#include <string>

#include "hal/halBase.h"

class batteryInfo : public halBase {
 public:
  explicit batteryInfo(interfaceConf* conf);
  ~batteryInfo() override;

  // -1 when not configured or the node reads empty; text without a number
  // reads 0.
  int getChargerCurrent();  // "current_now" / 1000
  int getChargerVoltage();
  int get_temp();
  int get_capacity();
  int get_voltage();
  // "" when not configured or empty.
  std::string get_status();
  std::string get_health();
  std::string get_charge_type();
  std::string get_wireless_real_type();
  // 0 when not configured, empty, not a number or outside the int range.
  int get_impedance();
  int get_wireless_current_now();
  int get_wireless_voltage_now();
  int get_battery_cycle_count();
  int get_afc_flag();
  int get_battery_charge_full();
  int get_usb_voltage_now();

  // Node paths; empty when the key is not configured.
  std::string current_now;
  std::string voltage;
  std::string temp;
  std::string capacity;
  std::string voltage_now;
  std::string status;
  std::string health;
  std::string impedance;
  std::string chargetype;
  std::string wireless_current_now;
  std::string wireless_voltage_now;
  std::string wireless_real_type;
  std::string afc_flag;
  std::string battery_charge_full;
  std::string usb_voltage_now;
  std::string battery_cycle_count;
};
