#pragma once
// The registry of application clients: one IAtaMsgEvent callback per package
// name, each watched by its own death recipient. One lock guards the map and
// the recipients; the router copies a client's strong handle under it and
// calls the client after releasing it.
#include <hidl/HidlSupport.h>
#include <interfaces/factoryAta/1.0/IAtaMsgEvent.h>

#include <string>
#include <unordered_map>

#include "ata/ataFactoryComm.h"

// Watches one registered client; its death erases the client's entry while
// that entry is still the one it was registered with.
class msgReadyDeath : public android::hardware::hidl_death_recipient {
 public:
  explicit msgReadyDeath(std::string pkg);
  ~msgReadyDeath() override;

  void serviceDied(uint64_t cookie,
                   const android::wp<android::hidl::base::V1_0::IBase>& who) override;

  std::string pkg;
};

extern std::unordered_map<std::string, android::sp<ataFactoryComm::IAtaMsgEvent>> ata_client_map;
// The recipient of the most recent registration.
extern android::sp<msgReadyDeath> client_death_recipient;
