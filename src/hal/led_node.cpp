#include "hal/led_node.h"

#include "conf/conf_value.h"
#include "utils/file_utils.h"
#include "utils/mmi_log.h"

namespace {

struct textMember {
  const char* name;
  std::string led_node::*field;
};

const textMember kTextMembers[] = {
    {"file", &led_node::file},
    {"open", &led_node::open},
    {"close", &led_node::close},
};

}  // namespace

void readLedNode(const Json::Value& section, const std::string& key, led_node& node,
                 const char* func) {
  const Json::Value* object = conf::object(section, key);
  const Json::Value empty;
  const Json::Value& members = object != nullptr ? *object : empty;
  for (const textMember& m : kTextMembers) {
    const Json::Value* value = conf::member(members, m.name);
    if (value != nullptr && value->isString()) {
      node.*m.field = value->asString();
    } else {
      MMI_LOG_AS(5, func, "%s config err.", m.name);
    }
  }
  const Json::Value* needSwitch = conf::member(members, "needSwitch");
  if (needSwitch != nullptr && needSwitch->isBool()) {
    node.needSwitch = needSwitch->asBool();
  } else {
    MMI_LOG_AS(5, func, "needSwitch config err.");
  }
}

bool switchLedNode(const led_node* node, const led_node* companion, bool on, const char* func) {
  if (node == nullptr || (node->needSwitch && companion == nullptr)) {
    MMI_LOG_AS(5, func, "node is null or switch_node is null");
    return false;
  }
  const bool written = write_file(node->file.c_str(), (on ? node->open : node->close).c_str()) == 0;
  if (!node->needSwitch) return written;
  const bool switched =
      write_file(companion->file.c_str(), (on ? companion->open : companion->close).c_str()) == 0;
  return written && switched;
}
