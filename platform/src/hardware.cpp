// The hardware module loader: one library per module id and variant in the
// phone's module folders, its descriptor found by the well-known symbol.
#include <hardware/hardware.h>

#include <cutils/properties.h>
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>

namespace {

const char* const kModuleDirs[] = {"/vendor/lib64/hw/", "/system/lib64/hw/"};

// Id "sensors" with variant "default" is tried as /vendor/lib64/hw/sensors.default.so and then in
// the system folder; an empty result means neither is readable.
std::string findLibrary(const char* id, const std::string& variant) {
  for (const char* dir : kModuleDirs) {
    std::string path = std::string(dir) + id + "." + variant + ".so";
    if (access(path.c_str(), R_OK) == 0) return path;
  }
  return std::string();
}

std::string property(const std::string& name) {
  char value[PROPERTY_VALUE_MAX] = {};
  return property_get(name.c_str(), value, "") > 0 ? std::string(value) : std::string();
}

}  // namespace

extern "C" int hw_get_module(const char* id, const struct hw_module_t** module) {
  // A slash in the id could lead the built path out of the module folders.
  if (id == nullptr || module == nullptr || strchr(id, '/') != nullptr) return -EINVAL;
  std::string path;
  // The most specific variant comes first, and both folders are tried for it before the next one.
  // A board match in the system folder thus wins over a default in the vendor folder.
  for (const std::string& variant :
       {property(std::string("ro.hardware.") + id), property("ro.board.platform"),
        std::string("default")}) {
    if (variant.empty() || variant.find('/') != std::string::npos) continue;
    path = findLibrary(id, variant);
    if (!path.empty()) break;
  }
  if (path.empty()) return -ENOENT;
  void* dso = dlopen(path.c_str(), RTLD_NOW);
  if (dso == nullptr) return -EINVAL;
  auto* hmi = static_cast<hw_module_t*>(dlsym(dso, HAL_MODULE_INFO_SYM_AS_STR));
  // The descriptor must name the requested id, or the library is unloaded again.
  if (hmi == nullptr || hmi->id == nullptr || strcmp(hmi->id, id) != 0) {
    dlclose(dso);
    return -EINVAL;
  }
  // On success the library stays loaded, because the descriptor lives inside it.
  hmi->dso = dso;
  *module = hmi;
  return 0;
}
