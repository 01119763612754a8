#pragma once
// The simulated phone's lights service: it has a backlight, button lights
// and a battery light, and records every state it was asked for, one line
// per call, in a file of the phone's tree ("setLight BATTERY color=FFFFFFFF
// flash=0 brightness=0"), so a station engineer can see what the factory
// test drove. A type it does not have is answered LIGHT_NOT_SUPPORTED and
// recorded too.
#include <android/hardware/light/2.0/ILight.h>

#include <mutex>
#include <string>

namespace sim_services {

constexpr const char* kLightLogFile = "/sim/lights.log";

class LightService : public android::hardware::light::V2_0::ILight {
 public:
  explicit LightService(std::string path = kLightLogFile);

  ::android::hardware::Return<android::hardware::light::V2_0::Status> setLight(
      android::hardware::light::V2_0::Type type,
      const android::hardware::light::V2_0::LightState& state) override;
  ::android::hardware::Return<void> getSupportedTypes(getSupportedTypes_cb cb) override;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::mutex lock_;  // one appended line at a time
};

// Registers the service as "default"; factory-sim calls this once at start.
// The returned object stays registered for the life of the process.
::android::sp<LightService> registerLightService(std::string path = kLightLogFile);

}  // namespace sim_services
