#pragma once
// The factory-interface client's shared handle, for the files of the client.
#include <interfaces/factoryInterface/1.0/IFactoryInterface.h>
#include <utils/StrongPointer.h>

// The held service (looked up while empty); empty when it is absent.
android::sp<::interfaces::factoryInterface::V1_0::IFactoryInterface> factoryInterfaceService();
// The level 5 line "factoryInterface is null" under the caller's name.
void logFactoryInterfaceNull(const char* func);
