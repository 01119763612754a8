/*
 * Reads battery and charger values from files whose paths the constructor takes once from the
 * configuration. Each getter opens its node again, so no reading is cached. The helpers differ in
 * how they report trouble: leadingNumber keeps a missing value apart from 0, strictNumber folds
 * both into 0, and text returns an empty string.
 */
#include "hal/batteryInfo.h"

#include <limits.h>

#include <optional>

#include "conf/conf_value.h"
#include "utils/file_utils.h"
#include "utils/mmi_log.h"
#include "utils/string_utils.h"

namespace {


// The node's first word; false after "<key> is empty" when the key is not
// configured.
bool readNode(const std::string& path, const char* key, std::string& word) {
  // False means only that no path is configured. A configured node that reads empty returns true
  // with an empty word, so callers test for that themselves.
  if (path.empty()) {
    MMI_LOGE("%s is empty", key);
    return false;
  }
  word = read_file(path);
  return true;
}

// As atoi reads it (0 for a text without a number, clamped); nullopt when
// not configured or empty.
std::optional<int> leadingNumber(const std::string& path, const char* key) {
  // The first word "12abc" gives 12 and "abc" gives 0. An empty word gives nullopt, which the
  // getters turn into -1.
  std::string word;
  if (!readNode(path, key, word) || word.empty()) return std::nullopt;
  return parse_int(word).value_or(0);
}

// A decimal number of the int range; 0 for anything else, also when not
// configured or empty.
int strictNumber(const std::string& path, const char* key, bool logEmpty = false) {
  // Here "12abc" gives 0, where leadingNumber would give 12, so moving a getter from one helper to
  // the other changes its results. With logEmpty set, an empty node is logged as well as an
  // unconfigured one.
  std::string word;
  if (!readNode(path, key, word)) return 0;
  if (word.empty()) {
    if (logEmpty) MMI_LOGE("read_file(%s).empty", key);
    return 0;
  }
  return parse_int_in_range(word).value_or(0);
}

std::string text(const std::string& path, const char* key) {
  std::string word;
  return readNode(path, key, word) ? word : std::string();
}

}  // namespace

// `conf` must not be null. Each key fills the path field of the same name.
batteryInfo::batteryInfo(interfaceConf* conf) : halBase(conf) {
  config = conf->getPlatformConfig("batteryinfo");
  conf::readTexts(config,
                  {{"current_now", &current_now},
                   {"voltage", &voltage},
                   {"temp", &temp},
                   {"capacity", &capacity},
                   {"voltage_now", &voltage_now},
                   {"status", &status},
                   {"health", &health},
                   {"impedance", &impedance},
                   {"chargetype", &chargetype},
                   {"wireless_current_now", &wireless_current_now},
                   {"wireless_voltage_now", &wireless_voltage_now},
                   {"wireless_real_type", &wireless_real_type},
                   {"afc_flag", &afc_flag},
                   {"battery_charge_full", &battery_charge_full},
                   {"usb_voltage_now", &usb_voltage_now},
                   {"battery_cycle_count", &battery_cycle_count}},
                  __FUNCTION__);
}

batteryInfo::~batteryInfo() {}

int batteryInfo::getChargerCurrent() {
  // The missing case is settled before the division, so -1 is never scaled. The division drops the
  // remainder: 1234567 gives 1234, and 999 gives 0.
  const std::optional<int> microamps = leadingNumber(current_now, "current_now");
  return microamps ? *microamps / 1000 : -1;
}
int batteryInfo::getChargerVoltage() { return leadingNumber(voltage, "voltage").value_or(-1); }
int batteryInfo::get_temp() { return leadingNumber(temp, "temp").value_or(-1); }
int batteryInfo::get_capacity() { return leadingNumber(capacity, "capacity").value_or(-1); }
int batteryInfo::get_voltage() { return leadingNumber(voltage_now, "voltage_now").value_or(-1); }

std::string batteryInfo::get_status() { return text(status, "status"); }
std::string batteryInfo::get_health() { return text(health, "health"); }
std::string batteryInfo::get_charge_type() { return text(chargetype, "chargetype"); }
std::string batteryInfo::get_wireless_real_type() {
  return text(wireless_real_type, "wireless_real_type");
}

int batteryInfo::get_impedance() { return strictNumber(impedance, "impedance"); }
int batteryInfo::get_wireless_current_now() {
  return strictNumber(wireless_current_now, "wireless_current_now", true);
}
int batteryInfo::get_wireless_voltage_now() {
  return strictNumber(wireless_voltage_now, "wireless_voltage_now", true);
}
int batteryInfo::get_battery_cycle_count() {
  return strictNumber(battery_cycle_count, "battery_cycle_count", true);
}
int batteryInfo::get_afc_flag() { return strictNumber(afc_flag, "afc_flag"); }
int batteryInfo::get_battery_charge_full() {
  return strictNumber(battery_charge_full, "battery_charge_full");
}
int batteryInfo::get_usb_voltage_now() { return strictNumber(usb_voltage_now, "usb_voltage_now"); }
