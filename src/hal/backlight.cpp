/*
 * Sets display brightness by writing a decimal level to a file whose path the constructor takes
 * from the configuration, once for each display.
 */
#include "hal/backlight.h"

#include "conf/conf_value.h"
#include "utils/file_utils.h"
#include "utils/mmi_log.h"

backlight::backlight(interfaceConf* conf) : halBase(conf) {
  MMI_LOGI("init backlight");
  config = conf->getPlatformConfig("backlight");
  main = initBackLightConfig("main");
  sub = initBackLightConfig("sub");
}

backlight::~backlight() {
  delete main;
  delete sub;
}

bool backlight::opt_backlight(int which, int level) {
  backlight_node* const displays[] = {main, sub};
  // Tested before the array is indexed; any other number becomes a null node, which ctrBackLight
  // logs and refuses.
  const bool known = which == 0 || which == 1;
  return ctrBackLight(known ? displays[which] : nullptr, level);
}

bool backlight::ctrBackLight(backlight_node* node, int level) {
  if (node == nullptr) {
    MMI_LOGE("node is null or switch_node is null");
    return false;
  }
  return write_file(node->file, std::to_string(level)) > 0;
}

backlight_node* backlight::initBackLightConfig(std::string key) {
  backlight_node* node = new backlight_node;
  const Json::Value* object = conf::object(config, key);
  const Json::Value* file = object != nullptr ? conf::member(*object, "file") : nullptr;
  if (file != nullptr && file->isString()) {
    node->file = file->asString();
  } else {
    // The node is still returned, with an empty path, so main and sub are never null.
    MMI_LOGE("file config err.");
  }
  return node;
}
