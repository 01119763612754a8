/*
 * Loads the configuration file once per object and serves copies of its sections with overrides
 * merged in. __getConfig makes the copy, the replace methods rewrite that copy, and
 * replaceJsonConf does the merging for both layers. A missing section comes back as a string
 * value, which the isObject tests use to skip the overrides.
 */
#include "conf/interfaceConf.h"

#include <cutils/properties.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <memory>

#include "common/hardwareinfo_dev.h"
#include "conf/conf_value.h"
#include "fd_util.h"
#include "utils/file_utils.h"
#include "utils/mmi_log.h"
#include "utils/proc_utils.h"

namespace {

constexpr const char* kConfDir = "/vendor/etc/";
constexpr const char* kConfFile = "velqari/factoryInterfaceConfig.json";
// A board prefix is the identifier less this many trailing characters.
constexpr size_t kBoardSuffix = 3;
// Leaves at least one character of prefix; with a shorter identifier the subtraction would give
// zero or wrap.
constexpr size_t kMinBoardId = 4;

std::string productName() { return property_text("ro.product.name", "unknown_name"); }

}  // namespace

interfaceConf::interfaceConf() : conf_path(std::string(kConfDir) + kConfFile) {
  // An unreadable file leaves root null.
  unique_fd fd(open_cloexec(conf_path.c_str(), O_RDONLY));
  if (fd.ok()) parse_json_text(json_text(fd.get()), root);
  MMI_LOGI("init interfaceConf =%s", conf_path.c_str());
  // As this goes through getPlatformConfig, last_section is "system" once construction ends.
  Json::Value system = getPlatformConfig("system");
  if (auto port = conf::text(system, "acm_dev")) acm_port = *port;
}

Json::Value interfaceConf::getPlatformConfig(std::string name) {
  // Recorded before the lookup, so a name without a section is kept too.
  last_section = name;
  Json::Value section = __getConfig(name);
  if (!section.isObject()) return section;
  replacePlatformConfig(section);
  // Runs last so that board values win. It searches the section as already rewritten, so a board
  // member supplied by the "qcom" layer is found as well.
  replaceBoardConfig(section);
  return section;
}

Json::Value interfaceConf::getConfig(std::string name) {
  Json::Value section = __getConfig(name);
  if (!section.isObject()) return section;
  replaceBoardConfig(section);
  return section;
}

Json::Value interfaceConf::__getConfig(std::string name) {
  if (!root.isObject()) return Json::Value("");
  const Json::Value* section = root.find(name.data(), name.data() + name.size());
  if (section == nullptr) return Json::Value("");
  return *section;
}

void interfaceConf::replacePlatformConfig(Json::Value& section) {
  if (const Json::Value* platform = conf::object(section, "qcom")) {
    // By value: the overlay must not alias the section it rewrites.
    replaceJsonConf(section, *platform);
  }
}

void interfaceConf::replaceBoardConfig(Json::Value& section) {
  char board[HWINFO_ANSWER_SIZE] = {};
  // Without an identifier the section stays as it is, and the caller is not told.
  if (gethwInfoToChar(HWINFO_BOARD_ID, board) != 0) return;
  size_t len = strnlen(board, sizeof(board));
  if (len < kMinBoardId) return;
  // A seven-character identifier "AB12345" gives the prefix "AB12".
  std::string prefix(board, len - kBoardSuffix);
  if (const Json::Value* layer = conf::object(section, prefix)) replaceJsonConf(section, *layer);
}

bool interfaceConf::replaceJsonConf(Json::Value& dst, Json::Value src) {
  if (!dst.isObject() || !src.isObject()) {
    MMI_LOGE("replaceJsonConf error.");
    return false;
  }
  // Nested objects are replaced whole: {"a":{"x":1,"y":2}} overlaid with {"a":{"x":5}} ends as
  // {"a":{"x":5}}, without y.
  for (const std::string& name : src.getMemberNames()) dst[name] = src[name];
  return true;
}

std::string interfaceConf::get_acm_port() { return acm_port; }

// The answers down to isDravik are constants; the last two depend on the product name.
bool interfaceConf::isNormal() { return false; }
bool interfaceConf::isKestra() { return false; }
bool interfaceConf::isTORVEL() { return false; }
bool interfaceConf::isMR() { return false; }
bool interfaceConf::isBXL() { return false; }
bool interfaceConf::isBrelo() { return false; }
bool interfaceConf::isDravik() { return true; }
bool interfaceConf::isTiboraTB() { return productName() == "TiboraTB"; }
// Matches lower-case "wifi" anywhere in the name, whereas isTiboraTB needs the whole name to be
// equal.
bool interfaceConf::isTiboraWifi() { return productName().find("wifi") != std::string::npos; }
