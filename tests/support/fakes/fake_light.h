#pragma once
// A lights service that records every call; setLight answers the scripted
// `i` as its status, getSupportedTypes the scripted `values`.
#include <android/hardware/light/2.0/ILight.h>

#include "support/fakes/fake_service.h"

namespace fakes {

class FakeLight : public ::android::hardware::light::V2_0::ILight, public Recorder {
 public:
  FAKE_SERVICE_POSITIONS(ILIGHT_METHODS)
  using Status = ::android::hardware::light::V2_0::Status;
  using Type = ::android::hardware::light::V2_0::Type;
  using LightState = ::android::hardware::light::V2_0::LightState;

  ILIGHT_METHODS(FAKE_SERVICE_METHOD)
  FAKE_SERVICE_CONTROLS
};

}  // namespace fakes
