/*
 * Finds a library by name, opens it and hands out a pointer to the descriptor inside it. __loadLib
 * chains __getLibPath and load_module; unloadLib closes the library through the handle that
 * load_module stored in the descriptor. The caller's pointer is the only record of what is loaded,
 * so it must start null for __loadLib to act.
 */
#include "common/module_loader.h"

#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "utils/mmi_log.h"

namespace {

constexpr const char* kLibDirs[] = {"/system/lib64/", "/system/vendor/lib64/", "/vendor/lib64/"};
// Counts the terminator: after "/system/vendor/lib64/" (21 characters) a name of up to 42 fits,
// after the other two directories up to 49.
constexpr size_t kLibPathSize = 64;

const char* loaderError() {
  // dlerror returns null when no error is pending, and reading an error clears it.
  const char* err = dlerror();
  return err != nullptr ? err : "unknown";
}

}  // namespace

int load_module(const char* path, velqari_hal_module_t** module) {
  if (path == nullptr || module == nullptr) {
    MMI_LOGE("parameter error, invalid lib path");
    return -1;
  }
  MMI_LOGI("start to loading lib: '%s'", path);
  // A failure here leaves *module unchanged, unlike the load failures below.
  if (access(path, R_OK) != 0) {
    MMI_LOGE("lib(%s) not found, error=%s\n", path, strerror(errno));
    return -1;
  }
  void* dso = dlopen(path, RTLD_NOW);
  if (dso == nullptr) {
    MMI_LOGE("lib(%s) open fail, error=%s\n", path, loaderError());
    *module = nullptr;
    return -EINVAL;
  }
  // Clears any older error, so that a message read after dlsym belongs to that call.
  dlerror();
  auto* hmi = static_cast<velqari_hal_module_t*>(dlsym(dso, VELQARI_HAL_MODULE_SYM));
  if (hmi == nullptr) {
    MMI_LOGE("symbol(%s) loading fail, error=%s", VELQARI_HAL_MODULE_SYM, loaderError());
    MMI_LOGE("lib(%s) loading fail", path);
    dlclose(dso);
    *module = nullptr;
    return -EINVAL;
  }
  // This writes into the library's own data, so the descriptor must be writable.
  hmi->dso = dso;
  *module = hmi;
  MMI_LOGD("'%s' info: majorVer=%d, minorVer=%d, module=[%s]", path, hmi->majorVer, hmi->minorVer,
           hmi->name != nullptr ? hmi->name : "");
  return 0;
}

std::string __getLibPath(const char* name) {
  if (name == nullptr) return std::string();
  for (const char* dir : kLibDirs) {
    char path[kLibPathSize];
    int n = snprintf(path, sizeof(path), "%s%s", dir, name);
    // A cut path could name another file: it counts as not found.
    if (n < 0 || static_cast<size_t>(n) >= sizeof(path)) continue;
    // Tests existence only; load_module checks read permission.
    if (access(path, F_OK) == 0) return path;
  }
  return std::string();
}

std::string getLibPath(std::string name) { return __getLibPath(name.c_str()); }

void getLibPath(char* out, char* name) {
  if (out == nullptr) return;
  std::string path = __getLibPath(name);
  if (path.empty()) return;
  memcpy(out, path.c_str(), path.size() + 1);
}

void __loadLib(velqari_hal_module_t** module, const char* name) {
  if (module == nullptr || *module != nullptr) return;
  std::string path = __getLibPath(name);
  if (path.empty()) {
    MMI_LOGI("lib:%s,not found", name != nullptr ? name : "");
    return;
  }
  MMI_LOGI("lib_path:%s", path.c_str());
  if (load_module(path.c_str(), module) < 0) MMI_LOGE("load lib %s error.", path.c_str());
}

void unloadLib(velqari_hal_module_t** module) {
  if (module == nullptr || *module == nullptr) return;
  if ((*module)->dso != nullptr) dlclose((*module)->dso);
  *module = nullptr;
}
