#include "hal/touchext.h"

#include <dlfcn.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "conf/conf_value.h"
#include "utils/file_utils.h"
#include "utils/mmi_log.h"

namespace {

constexpr int kProcTextSize = 16;
// Lazy binding, as the test library expects.
constexpr int kLibraryFlags = RTLD_LAZY;
constexpr mode_t kOutputDirMode = 0666;

using dirFunc = int (*)(const char* dir, int len);
using nodeFunc = int (*)();
using testFunc = int (*)(int);

// Looks at the spelling only: "/data/ini/" passes and "/data/ini" does not. Whether the directory
// is there is tested later with exists().
bool isDir(const std::string& dir) { return !dir.empty() && dir.back() == '/'; }

// The five functions of the test library, looked up in its order.
struct openShortLib {
  nodeFunc open_node = nullptr;
  testFunc open_short_test = nullptr;
  nodeFunc close_node = nullptr;
  dirFunc reset_ini_find_dir = nullptr;
  dirFunc reset_data_save_dir = nullptr;
};

template <typename F>
bool lookUp(void* lib, const char* name, F* fn) {
  *fn = reinterpret_cast<F>(dlsym(lib, name));
  if (*fn != nullptr) return true;
  // dlerror can return null, which must not reach the %s of the log call.
  const char* err = dlerror();
  MMI_LOGE("%s not found:%s", name, err != nullptr ? err : "");
  return false;
}

bool lookUpAll(void* lib, openShortLib* fns) {
  // The chain stops at the first missing function, so only that one is logged and the later
  // pointers stay null. runOpenShort must therefore run only after this returned true.
  return lookUp(lib, "open_node", &fns->open_node) &&
         lookUp(lib, "open_short_test", &fns->open_short_test) &&
         lookUp(lib, "close_node", &fns->close_node) &&
         lookUp(lib, "reset_ini_find_dir", &fns->reset_ini_find_dir) &&
         lookUp(lib, "reset_data_save_dir", &fns->reset_data_save_dir);
}

// One run through the loaded library; the caller unloads it.
bool runOpenShort(const openShortLib& fns, const std::string& inputDir,
                  const std::string& outputDir) {
  const int inputLen = static_cast<int>(inputDir.size());
  int ret = fns.reset_ini_find_dir(inputDir.c_str(), inputLen);
  // The library signals success by handing back the length it was given, so a path of 10
  // characters must return 10.
  if (ret != inputLen) {
    MMI_LOGE("touchext Reset ini find directory failed!ret:%d,lenghth:%d", ret, inputLen);
    return false;
  }
  const int outputLen = static_cast<int>(outputDir.size());
  ret = fns.reset_data_save_dir(outputDir.c_str(), outputLen);
  if (ret != outputLen) {
    MMI_LOGE("Reset rawdata save directory failed!ret:%d, strlen:%d\n", ret, outputLen);
    return false;
  }
  // The success values differ from step to step: the length for the two directories, 1 for opening
  // the node and 0 for the test itself.
  ret = fns.open_node();
  if (ret != 1) {
    MMI_LOGE("Open node failed ret:%d\n", ret);
    return false;
  }
  const int verdict = fns.open_short_test(0);
  MMI_LOGI("Step3: close node\n");
  // The node is closed whatever the verdict, which was stored before so that closing cannot change
  // it. It is not closed when open_node failed.
  fns.close_node();
  return verdict == 0;
}

}  // namespace

touchext::touchext(interfaceConf* conf) : halBase(conf) {
  config = conf->getPlatformConfig("touchext");
  conf::readTexts(config,
                  {{"input_dir", &input_dir},
                   {"output_dir", &output_dir},
                   {"libopenshort_file", &libopenshort_file},
                   {"gt915l_openshort_device", &gt915l_openshort_device},
                   {"ctp_openshort_proc", &ctp_openshort_proc}},
                  __FUNCTION__);
}

touchext::~touchext() {}

bool touchext::tpOpenShort() {
  MMI_LOGI("tpOpenShort");
  if (ctp_openshort_proc.empty()) {
    MMI_LOGE("ctp_openshort_proc config error.");
  } else if (!file_exists(ctp_openshort_proc)) {
    MMI_LOGE("ctp_openshort_proc:%s not exits.", ctp_openshort_proc.c_str());
  } else {
    char text[kProcTextSize];
    memset(text, 0, sizeof(text));
    if (read_file(ctp_openshort_proc.c_str(), text, sizeof(text)) != 0) return false;
    MMI_LOGI("rt:%s", text);
    return strstr(text, "result=1") != nullptr;
  }
  if (gt915l_openshort_device.empty()) {
    MMI_LOGE("gt915l_openshort_device config error.");
    return false;
  }
  if (!file_exists(gt915l_openshort_device)) {
    MMI_LOGE("gt9151_openshort_device:%s not exits", gt915l_openshort_device.c_str());
    return false;
  }
  return gt915l_testOpenshort();
}

bool touchext::gt915l_testOpenshort() {
  MMI_LOGI("gt915l_testOpenshort");
  if (input_dir.empty() && !output_dir.empty() && !libopenshort_file.empty()) {
    MMI_LOGI("gt915l_testOpenshort config error.");
    return false;
  }
  if (!isDir(input_dir) || !isDir(output_dir)) {
    MMI_LOGE("Invalid input directory!\n");
    return false;
  }
  // An empty path would hand the loader the main program.
  if (libopenshort_file.empty()) {
    MMI_LOGE("gt915l_testOpenshort config error.");
    return false;
  }
  if (!file_exists(input_dir)) {
    MMI_LOGE("Ini dir does not exist!\n");
    return false;
  }
  if (!file_exists(output_dir)) {
    MMI_LOGE("Rawdata dumping dir not exist!\n");
    if (mkdir(output_dir.c_str(), kOutputDirMode) != 0) {
      MMI_LOGE("mkdir %s failed!\n", output_dir.c_str());
      return false;
    }
  }
  void* lib = dlopen(libopenshort_file.c_str(), kLibraryFlags);
  if (lib == nullptr) {
    const char* err = dlerror();
    MMI_LOGE(" Open Error:%s.\n", err != nullptr ? err : "");
    return false;
  }
  openShortLib fns;
  const bool passed = lookUpAll(lib, &fns) && runOpenShort(fns, input_dir, output_dir);
  dlclose(lib);
  return passed;
}
