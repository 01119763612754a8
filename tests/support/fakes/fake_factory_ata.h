#pragma once
// A factory AT service that records every call; metaCtr answers the first
// scripted text and the scripted ok.
#include <interfaces/factoryAta/1.0/IFactoryAta.h>

#include "support/fakes/fake_service.h"

namespace fakes {

class FakeFactoryAta : public ::interfaces::factoryAta::V1_0::IFactoryAta, public Recorder {
 public:
  FAKE_SERVICE_POSITIONS(IFACTORYATA_METHODS)

  IFACTORYATA_METHODS(FAKE_SERVICE_METHOD)
  FAKE_SERVICE_CONTROLS
};

}  // namespace fakes
