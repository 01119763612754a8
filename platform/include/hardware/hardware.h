#pragma once
// The hardware module loader on the host: a module library exports one
// descriptor under HAL_MODULE_INFO_SYM_AS_STR whose methods open its
// devices. hw_get_module looks the library up by the module's id in the
// phone's module folders.
#include <stdint.h>

#define MAKE_TAG_CONSTANT(A, B, C, D) (((A) << 24) | ((B) << 16) | ((C) << 8) | (D))
#define HARDWARE_MODULE_TAG MAKE_TAG_CONSTANT('H', 'W', 'M', 'T')
#define HARDWARE_DEVICE_TAG MAKE_TAG_CONSTANT('H', 'W', 'D', 'T')

#define HAL_MODULE_INFO_SYM HMI
#define HAL_MODULE_INFO_SYM_AS_STR "HMI"

struct hw_module_t;
struct hw_device_t;

struct hw_module_methods_t {
  int (*open)(const struct hw_module_t* module, const char* id, struct hw_device_t** device);
};

struct hw_module_t {
  uint32_t tag;  // HARDWARE_MODULE_TAG
  uint16_t module_api_version;
  uint16_t hal_api_version;
  const char* id;
  const char* name;
  const char* author;
  struct hw_module_methods_t* methods;
  void* dso;  // set by the loader
  uint64_t reserved[8];
};

struct hw_device_t {
  uint32_t tag;  // HARDWARE_DEVICE_TAG
  uint32_t version;
  struct hw_module_t* module;
  uint64_t reserved[12];
  int (*close)(struct hw_device_t* device);
};

#ifdef __cplusplus
extern "C" {
#endif

// Loads the module library "<id>.<variant>.so" from "/vendor/lib64/hw/" or
// "/system/lib64/hw/" (variant: the property "ro.hardware.<id>", then
// "ro.board.platform", then "default"); 0 with *module set, or a negative
// error number (-ENOENT when no library is found, -EINVAL when it cannot be
// loaded or exports no descriptor of that id).
int hw_get_module(const char* id, const struct hw_module_t** module);

#ifdef __cplusplus
}
#endif
