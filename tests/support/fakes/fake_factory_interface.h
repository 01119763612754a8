#pragma once
// A factory-interface service that records every call. Position 130 (the
// run-in vector write), when answered true, becomes the answer of 129.
#include <interfaces/factoryInterface/1.0/IFactoryInterface.h>

#include "support/fakes/fake_service.h"

namespace fakes {

class FakeFactoryInterface : public ::interfaces::factoryInterface::V1_0::IFactoryInterface,
                             public Recorder {
 public:
  using QEN_CALI_FLAG = ::interfaces::factoryInterface::V1_0::QEN_CALI_FLAG;

  static constexpr int kReadRuninFlag = 129;
  static constexpr int kWriteRuninFlag = 130;

  IFACTORYINTERFACE_METHODS(FAKE_SERVICE_METHOD)
  FAKE_SERVICE_CONTROLS

 protected:
  void storedBytes(int position, const std::vector<uint8_t>& bytes) override {
    if (position == kWriteRuninFlag) setAnswerBytes(kReadRuninFlag, bytes);
  }
};

}  // namespace fakes
