#include "conf/interfaceConf.h"

#include <cutils/properties.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <memory>

#include "common/hardwareinfo_dev.h"
#include "conf/conf_value.h"
#include "utils/mmi_log.h"

namespace {

constexpr const char* kConfDir = "/vendor/etc/";
constexpr const char* kConfFile = "velqari/factoryInterfaceConfig.json";
// Far above any real configuration; keeps a runaway file out of memory.
constexpr size_t kMaxConfSize = 1u << 20;
// A board prefix is the identifier less this many trailing characters.
constexpr size_t kBoardSuffix = 3;
constexpr size_t kMinBoardId = 4;

// The file's text up to its first 0xFF byte (an erased-flash tail) or its end.
std::string readConfText(const std::string& path) {
  std::string text;
  int fd;
  do {
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return text;
  char chunk[4096];
  while (text.size() < kMaxConfSize) {
    ssize_t n = read(fd, chunk, sizeof(chunk));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    size_t len = static_cast<size_t>(n);
    const void* stop = memchr(chunk, 0xFF, len);
    if (stop != nullptr) {
      text.append(chunk, static_cast<const char*>(stop) - chunk);
      break;
    }
    text.append(chunk, len);
  }
  close(fd);
  if (text.size() > kMaxConfSize) text.resize(kMaxConfSize);
  return text;
}

// Comments allowed and collected, any value as root; the result is not
// checked: a broken file leaves what the parser produced.
void parseConf(const std::string& text, Json::Value& root) {
  Json::CharReaderBuilder builder;
  builder["collectComments"] = true;
  builder["allowComments"] = true;
  builder["strictRoot"] = false;
  std::string errors;
  try {
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    reader->parse(text.data(), text.data() + text.size(), &root, &errors);
  } catch (...) {
    // Too deep a nesting throws inside the parser.
    root = Json::Value();
  }
}

std::string productName() {
  char name[PROPERTY_VALUE_MAX] = {};
  property_get("ro.product.name", name, "unknown_name");
  return std::string(name, strnlen(name, sizeof(name)));
}

}  // namespace

interfaceConf::interfaceConf() : conf_path(std::string(kConfDir) + kConfFile) {
  parseConf(readConfText(conf_path), root);
  MMI_LOGI("init interfaceConf =%s", conf_path.c_str());
  Json::Value system = getPlatformConfig("system");
  if (auto port = conf::text(system, "acm_dev")) acm_port = *port;
}

Json::Value interfaceConf::getPlatformConfig(std::string name) {
  last_section = name;
  Json::Value section = __getConfig(name);
  if (!section.isObject()) return section;
  replacePlatformConfig(section);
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
  if (gethwInfoToChar(HWINFO_BOARD_ID, board) != 0) return;
  size_t len = strnlen(board, sizeof(board));
  if (len < kMinBoardId) return;
  std::string prefix(board, len - kBoardSuffix);
  if (const Json::Value* layer = conf::object(section, prefix)) replaceJsonConf(section, *layer);
}

bool interfaceConf::replaceJsonConf(Json::Value& dst, Json::Value src) {
  if (!dst.isObject() || !src.isObject()) {
    MMI_LOGE("replaceJsonConf error.");
    return false;
  }
  for (const std::string& name : src.getMemberNames()) dst[name] = src[name];
  return true;
}

std::string interfaceConf::get_acm_port() { return acm_port; }

bool interfaceConf::isNormal() { return false; }
bool interfaceConf::isKestra() { return false; }
bool interfaceConf::isTORVEL() { return false; }
bool interfaceConf::isMR() { return false; }
bool interfaceConf::isBXL() { return false; }
bool interfaceConf::isBrelo() { return false; }
bool interfaceConf::isDravik() { return true; }
bool interfaceConf::isTiboraTB() { return productName() == "TiboraTB"; }
bool interfaceConf::isTiboraWifi() { return productName().find("wifi") != std::string::npos; }
