#pragma once
// The simulated phone's factory-interface service: the host that owns the
// hardware serves IFactoryInterface through its device facade. Every
// position reaches the facade operation of the same meaning (the factory
// NV store where the facade has none), so a station's query ends at a node
// of the profile. A position the facade does not offer answers its kind's
// failure: false, -1, or no callback, which the library's client reads as
// "" or false.
#include <interfaces/factoryInterface/1.0/IFactoryInterface.h>

class bspFactoryComm;

namespace sim_services {

// A service over `facade`, which must outlive it.
::android::sp<::interfaces::factoryInterface::V1_0::IFactoryInterface> makeFactoryInterfaceService(
    bspFactoryComm* facade);

// Registers a service over `facade` as "default"; factory-sim calls this
// once, after it built its facade. The service stays registered for the
// life of the process.
::android::sp<::interfaces::factoryInterface::V1_0::IFactoryInterface>
registerFactoryInterfaceService(bspFactoryComm* facade);

}  // namespace sim_services
