// A pluggable module for the loader tests; the variant names it.
#include "velqari_hal_module.h"

extern "C" {
__attribute__((visibility("default"))) velqari_hal_module_t VELQARI_HAL = {
    7, TEST_MODULE_MINOR, "test_module_" TEST_MODULE_VARIANT, nullptr, nullptr, nullptr};
}
