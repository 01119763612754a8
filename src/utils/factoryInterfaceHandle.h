#pragma once
// The factory-interface client's shared handle, for the files of the client.
#include <interfaces/factoryInterface/1.0/IFactoryInterface.h>

#include "utils/factoryInterfaceUtils.h"
#include "utils/service_handle.h"

class factoryInterfaceHandle
    : public serviceHandle<::interfaces::factoryInterface::V1_0::IFactoryInterface,
                           factoryInterfaceDeath> {
 public:
  using serviceHandle::serviceHandle;
};

// The one handle; its call() logs "factoryInterface is null" under the
// caller's name when the service is absent.
factoryInterfaceHandle& factoryInterfaceService();
