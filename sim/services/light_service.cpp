/*
 * Answers light requests from a fixed table and appends setLight calls as text lines to a file.
 * The same table decides what setLight accepts and what getSupportedTypes reports, so a new light
 * needs only a new row.
 */
#include "services/light_service.h"

#include <stdio.h>
#include <string.h>

#include <vector>

#include "fd_util.h"

namespace sim_services {

using ::android::sp;
using ::android::hardware::hidl_vec;
using ::android::hardware::Return;
using ::android::hardware::Void;
using ::android::hardware::light::V2_0::LightState;
using ::android::hardware::light::V2_0::Status;
using ::android::hardware::light::V2_0::Type;

namespace {

const struct {
  Type type;
  const char* name;
} kLights[] = {
    {Type::BACKLIGHT, "BACKLIGHT"},
    {Type::BUTTONS, "BUTTONS"},
    {Type::BATTERY, "BATTERY"},
};

// Null marks a type outside the table, which setLight then logs by its number.
const char* nameOf(Type type) {
  for (const auto& l : kLights) {
    if (l.type == type) return l.name;
  }
  return nullptr;
}

}  // namespace

LightService::LightService(std::string path) : path_(std::move(path)) {}

Return<Status> LightService::setLight(Type type, const LightState& state) {
  const char* name = nameOf(type);
  char line[128];
  // The std::to_string temporary lives until snprintf returns, so its c_str() stays valid for this
  // call.
  snprintf(line, sizeof(line), "setLight %s color=%08X flash=%d brightness=%d%s\n",
           name != nullptr ? name : std::to_string(static_cast<int>(type)).c_str(), state.color,
           static_cast<int>(state.flashMode), static_cast<int>(state.brightnessMode),
           name != nullptr ? "" : " not supported");
  std::lock_guard<std::mutex> hold(lock_);
  unique_fd fd(open_cloexec(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0666));
  // A failed write answers UNKNOWN even for a supported type, so SUCCESS means the line was
  // written.
  if (!fd.ok() || !write_fully(fd.get(), line, strlen(line))) return Status::UNKNOWN;
  return name != nullptr ? Status::SUCCESS : Status::LIGHT_NOT_SUPPORTED;
}

Return<void> LightService::getSupportedTypes(getSupportedTypes_cb cb) {
  std::vector<Type> types;
  for (const auto& l : kLights) types.push_back(l.type);
  cb(hidl_vec<Type>(types));
  return Void();
}

sp<LightService> registerLightService(std::string path) {
  sp<LightService> service = new LightService(std::move(path));
  service->registerAsService();
  return service;
}

}  // namespace sim_services
