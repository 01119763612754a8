#pragma once
// Descriptor that a pluggable module library exports under the symbol
// "VELQARI_HAL" (C linkage). A binary interface shared with separately built
// libraries: the layout below is fixed (64-bit).
#include <stddef.h>
#include <stdint.h>

#define VELQARI_HAL_MODULE_SYM "VELQARI_HAL"

typedef struct velqari_hal_module {
  uint16_t majorVer;
  uint16_t minorVer;
  const char* name;
  void* reserved1;  // left to the module; the loader never touches them
  void* reserved2;
  void* dso;  // handle of the loaded library, written by the loader
} velqari_hal_module_t;

#ifdef __cplusplus
static_assert(offsetof(velqari_hal_module_t, minorVer) == 2, "descriptor layout");
static_assert(offsetof(velqari_hal_module_t, name) == 8, "descriptor layout");
static_assert(offsetof(velqari_hal_module_t, dso) == 32, "descriptor layout");
static_assert(sizeof(velqari_hal_module_t) == 40, "descriptor layout");
#endif
