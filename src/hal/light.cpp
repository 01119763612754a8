#include "hal/light.h"

#include <string.h>

#include <algorithm>
#include <vector>

#include "utils/file_utils.h"
#include "utils/mmi_log.h"
#include "utils/service_handle.h"
#include "utils/string_utils.h"

using ::android::sp;
using ::android::hardware::hidl_vec;
using ::android::hardware::Return;
using ::android::hardware::light::V2_0::Brightness;
using ::android::hardware::light::V2_0::Flash;
using ::android::hardware::light::V2_0::ILight;
using ::android::hardware::light::V2_0::LightState;
using ::android::hardware::light::V2_0::Status;
using ::android::hardware::light::V2_0::Type;

namespace {

constexpr int kBindAttempts = 4;
constexpr int kBacklightTextSize = 256;

// The lights binding: the handle and the types the bound service reported,
// under the handle lock; its death recipient, made once by the first lookup
// (which the lookup lock lets only one caller run) and kept.
serviceHandle<ILight, lightDeath, std::vector<Type>> sLight;

void readSupportedTypes(const sp<ILight>& service, std::vector<Type>& types) {
  // The callback runs before the call returns, so types can be captured by reference; if the
  // transaction fails before it runs, types stays as passed in.
  Return<void> ret = service->getSupportedTypes(
      [&](const hidl_vec<Type>& reported) { types.assign(reported.begin(), reported.end()); });
  if (!ret.isOk()) MMI_LOGE("getSupportedTypes failed: %s", ret.description().c_str());
}

// The bound service, rebound when the held one no longer answers a ping.
sp<ILight> associate() {
  sp<ILight> held = sLight.held();
  if (held != nullptr) {
    Return<void> alive = held->ping();
    if (alive.isOk()) return held;
    // Dropped first so that get binds anew instead of handing back the dead handle.
    sLight.clear();
  }
  sp<ILight> found = sLight.get(&readSupportedTypes);
  if (found == nullptr) MMI_LOGE("Unable to get ILight interface.");
  return found;
}

// The service to drive `type` with, binding it (four attempts) when none is
// held; empty when there is none or it does not list the type.
sp<ILight> check(Type type) {
  // A held service is not pinged here; a death not yet noticed shows up as a failed transaction in
  // setLight.
  sp<ILight> service = sLight.held();
  for (int i = 0; service == nullptr && i < kBindAttempts; ++i) {
    MMI_LOGE("hal is null");
    service = associate();
  }
  if (service == nullptr) {
    MMI_LOGE("init light hal service error.");
    return nullptr;
  }
  const std::vector<Type> types = sLight.info();
  if (std::find(types.begin(), types.end(), type) != types.end()) return service;
  MMI_LOGE("not support type :%d", static_cast<int>(type));
  for (Type t : types) MMI_LOGI("support type:%d", static_cast<int>(t));
  return nullptr;
}

// One state sent; true only when the service took it.
bool setLight(const sp<ILight>& service, Type type, uint32_t color) {
  LightState state{};
  state.color = color;
  state.flashMode = Flash::NONE;
  state.flashOnMs = 0;
  state.flashOffMs = 0;
  state.brightnessMode = Brightness::USER;
  Return<Status> ret = service->setLight(type, state);
  // Tested before the conversion below, because reading the value of a failed HIDL Return aborts
  // the process.
  if (!ret.isOk()) {
    MMI_LOGE("setLight type:%d failed: %s", static_cast<int>(type), ret.description().c_str());
    return false;
  }
  const Status status = ret;
  if (status != Status::SUCCESS) {
    MMI_LOGE("setLight type:%d status:%d", static_cast<int>(type), static_cast<int>(status));
    return false;
  }
  return true;
}

}  // namespace

void lightDeath::serviceDied(uint64_t, const android::wp<android::hidl::base::V1_0::IBase>&) {
  MMI_LOGE("ILight hal died, set sLight to null");
  sLight.clear();
}

light::light(interfaceConf* conf) : halBase(conf) {
  // The result is ignored: without a service the object can still drive the file-based lights, and
  // check tries to bind again later.
  associate();
  MMI_LOGI("init Light");
  config = conf->getPlatformConfig("light");
  red_led = initLightConfig("red_led");
  blue_led = initLightConfig("blue_led");
  green_led = initLightConfig("green_led");
  white_led = initLightConfig("white_led");
  ir_led = initLightConfig("ir_led");
  switch_node = initLightConfig("switch");
  lcd_backlight = initLightConfig("lcd_backlight");
}

light::~light() {
  delete red_led;
  delete blue_led;
  delete green_led;
  delete white_led;
  delete ir_led;
  delete switch_node;
  delete lcd_backlight;
}

// Uses the same type as ctr_battery, so whichever of the two is called last decides the light.
bool light::ctr_led(int color) {
  sp<ILight> service = check(Type::BATTERY);
  if (service == nullptr) return false;
  MMI_LOGI("color:%08X", static_cast<unsigned>(color));
  return setLight(service, Type::BATTERY, static_cast<uint32_t>(color));
}

bool light::ctr_battery(bool on) {
  sp<ILight> service = check(Type::BATTERY);
  if (service == nullptr) return false;
  return setLight(service, Type::BATTERY, on ? 0xFFFFFFFFu : 0u);
}

bool light::ctr_keypad(bool on) {
  sp<ILight> service = check(Type::BUTTONS);
  if (service == nullptr) return false;
  return setLight(service, Type::BUTTONS, on ? 1u : 0u);
}

// The level goes out unchanged as decimal text, 128 as "128". The node needs no null test, since
// initLightConfig always allocates one.
bool light::ctr_lcd(int level) {
  return write_file(lcd_backlight->file, std::to_string(level)) > 0;
}

int light::get_backlight() {
  char text[kBacklightTextSize];
  memset(text, 0, sizeof(text));
  int level = 0;
  if (read_file(lcd_backlight->file.c_str(), text, sizeof(text)) == 0) {
    // Text that is no number gives 0, as does an unreadable file, so a result of 0 can mean either
    // a dark screen or no reading.
    level = parse_int(text).value_or(0);
    MMI_LOGI("get_backlight:%d", level);
  }
  // Binds the lights service as a side effect, as every light operation does.
  check(Type::BACKLIGHT);
  return level;
}

bool light::ctr_node_led(bool on, int color) {
  MMI_LOGI("led color==%08X", static_cast<unsigned>(color));
  light_node* const coloured[] = {red_led, blue_led, green_led, white_led};
  // Off comes before on because a node that needs the switch also writes the switch's close text;
  // clearing after lighting would send that text last and undo the open.
  for (light_node* node : coloured) ctrLedNode(node, false);
  if (!on) return true;
  const struct {
    int color;
    light_node* node;
  } kLit[] = {
      {0xFFFFFF, white_led},
      {0xFF0000, red_led},
      {0x0000FF, blue_led},
      {0x00FF00, green_led},
  };
  for (const auto& lit : kLit) {
    // Matching is exact: 0xFF0000 lights red, but 0xFFFF0000 or a mixed colour selects no LED,
    // still with a true result.
    if (lit.color == color) ctrLedNode(lit.node, true);
  }
  return true;
}

bool light::ctrLedNode(light_node* node, bool on) {
  return switchLedNode(node, switch_node, on, __FUNCTION__);
}

light_node* light::initLightConfig(std::string key) {
  light_node* node = new light_node;
  readLedNode(config, key, *node, __FUNCTION__);
  MMI_LOGI("end initLightConfig");
  return node;
}
