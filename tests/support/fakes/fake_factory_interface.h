#pragma once
// A factory-interface service that records every call. The run-in vector
// write, when answered true, becomes the answer of the run-in vector read.
#include <interfaces/factoryInterface/1.0/IFactoryInterface.h>

#include "support/fakes/fake_service.h"

namespace fakes {

class FakeFactoryInterface : public ::interfaces::factoryInterface::V1_0::IFactoryInterface,
                             public Recorder {
 public:
  using QEN_CALI_FLAG = ::interfaces::factoryInterface::V1_0::QEN_CALI_FLAG;

  FAKE_SERVICE_POSITIONS(IFACTORYINTERFACE_METHODS)

  IFACTORYINTERFACE_METHODS(FAKE_SERVICE_METHOD)
  FAKE_SERVICE_CONTROLS

 protected:
  void storedBytes(int position, const std::vector<uint8_t>& bytes) override {
    if (position == method::writeRuninFlag) setAnswerBytes(method::readRuninFlag, bytes);
  }
};

}  // namespace fakes
