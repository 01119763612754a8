#pragma once
// The JSON interface configuration. Each instance reads the file afresh and
// hands out one section at a time with two override layers applied: the
// member "qcom" of the section, then the member named after the board
// identifier less its last three characters (board wins). Not safe for
// concurrent use: getPlatformConfig records the last section asked for.
#include <json/json.h>

#include <string>

class interfaceConf {
 public:
  interfaceConf();

  // The section with the "qcom" and then the board layer applied; records
  // `name` in last_section. root itself is never changed.
  Json::Value getPlatformConfig(std::string name);
  // The section with only the board layer applied.
  Json::Value getConfig(std::string name);
  // A copy of the section; an empty string value when there is none.
  Json::Value __getConfig(std::string name);
  void replacePlatformConfig(Json::Value& section);
  // Asks the hardware-information device for the board identifier each time.
  void replaceBoardConfig(Json::Value& section);
  // One level deep: each member of src replaces dst's member of that name.
  bool replaceJsonConf(Json::Value& dst, Json::Value src);
  std::string get_acm_port();

  bool isNormal();
  bool isKestra();
  bool isTORVEL();
  bool isMR();
  bool isBXL();
  bool isBrelo();
  bool isDravik();
  bool isTiboraTB();
  bool isTiboraWifi();

  std::string acm_port;      // "system"/"acm_dev"; empty when absent
  std::string conf_path;     // the configuration file
  Json::Value root;          // the parsed document; null when unreadable
  std::string last_section;  // the name last passed to getPlatformConfig
};
