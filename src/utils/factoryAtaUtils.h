#pragma once
// Client of the factory AT service: runs one AT command text in the process
// that serves it and collects the answer.
#include <string>

#include <hidl/HidlSupport.h>
#include <interfaces/factoryAta/1.0/IFactoryAta.h>
#include <utils/RefBase.h>

// Empties the shared handle when the service dies.
class factoryAtaDeath : public android::hardware::hidl_death_recipient {
 public:
  void serviceDied(uint64_t cookie,
                   const android::wp<android::hidl::base::V1_0::IBase>& who) override;
};

class factoryAtaUtils {
 public:
  // Looks the service up once.
  factoryAtaUtils();
  ~factoryAtaUtils();

  // Makes sure the shared handle holds the service (one lookup while empty).
  static bool getFactoryAtaService();

  // Appends the service's answer to `reply` when it answers ok; returns ok.
  // A missing service answers false and logs nothing.
  bool metaCtr(std::string cmd, std::string& reply);
};
