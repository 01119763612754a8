#pragma once
// Loader of pluggable module libraries: found by file name in the system
// library directories, opened with immediate binding, their descriptor
// "VELQARI_HAL" returned with the library handle recorded in it.
#include <string>

#include "velqari_hal_module.h"

// 0; -1 for a null or unreadable path; -EINVAL when the library or its
// descriptor does not load (*module is then null).
int load_module(const char* path, velqari_hal_module_t** module);
// The first existing candidate of "/system/lib64/", "/system/vendor/lib64/",
// "/vendor/lib64/" followed by `name`; empty when none exists.
std::string __getLibPath(const char* name);
std::string getLibPath(std::string name);
// Copies the path found, terminated, into `out` (at least 64 bytes); leaves
// `out` unchanged when nothing is found.
void getLibPath(char* out, char* name);
// Loads the module once: nothing happens while *module is set.
void __loadLib(velqari_hal_module_t** module, const char* name);
// Closes the module's library and clears *module; the descriptor lived in it.
void unloadLib(velqari_hal_module_t** module);
