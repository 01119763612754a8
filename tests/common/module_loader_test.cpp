/*
 * Places built test libraries in a simulated phone file system and checks how the loader finds,
 * opens, describes and unloads them. install() puts a library in place, the loader calls run on
 * it, and stillLoaded() then asks the dynamic linker whether anything was left open. The module
 * pointer carries the state between calls: loading needs it null, and unloading sets it back to
 * null. The captured log is cleared before each test because many checks look for a line in it.
 */
#include "common/module_loader.h"

#include <dlfcn.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "control/log_capture.h"
#include "support/sim_root.h"

namespace {

constexpr const char* kName = "libvq_test_module.so";
constexpr const char* kSystem = "/system/lib64/";
constexpr const char* kSystemVendor = "/system/vendor/lib64/";
constexpr const char* kVendor = "/vendor/lib64/";

// Places a built library on the phone under `path`.
void install(const char* built, const std::string& path) {
  std::string image = sim_root::readNode(built);
  // ASSERT leaves install() alone, not the calling test, which goes on and fails at its own
  // checks.
  ASSERT_FALSE(image.empty()) << built;
  sim_root::writeNode(path, image);
}

bool stillLoaded(const std::string& path) {
  // RTLD_NOLOAD returns a handle just for a library that is already loaded, but it still adds a
  // reference. Without the dlclose below, the probe itself would keep the library in memory.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

class ModuleLoader : public testing::Test {
 protected:
  void SetUp() override { sim_log::clear(); }
};

TEST_F(ModuleLoader, SearchesSystemThenSystemVendorThenVendor) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> placed;  // directory, built library
    std::string path;
    const char* module;  // nullptr: nothing loaded
  };
  const Case kCases[] = {
      {{{kSystem, TEST_MODULE_A}, {kVendor, TEST_MODULE_B}}, "/system/lib64/libvq_test_module.so",
       "test_module_a"},
      {{{kSystemVendor, TEST_MODULE_B}, {kVendor, TEST_MODULE_A}},
       "/system/vendor/lib64/libvq_test_module.so", "test_module_b"},
      {{{kVendor, TEST_MODULE_B}}, "/vendor/lib64/libvq_test_module.so", "test_module_b"},
      {{}, "", nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    // A copy left from the previous row would win the search: the first row fills /system/lib64/,
    // which comes before the directory the second row expects.
    for (const char* dir : {kSystem, kSystemVendor, kVendor})
      sim_root::removeNode(std::string(dir) + kName);
    for (const auto& p : c.placed) install(p.second, std::string(p.first) + kName);

    EXPECT_EQ(__getLibPath(kName), c.path);
    EXPECT_EQ(getLibPath(std::string(kName)), c.path);

    // Has to start null, since __loadLib leaves a pointer that is already set as it is.
    velqari_hal_module_t* module = nullptr;
    __loadLib(&module, kName);
    if (c.module == nullptr) {
      EXPECT_EQ(module, nullptr);
      EXPECT_TRUE(sim_log::contains("factoryInterface, __loadLib(): lib:libvq_test_module.so,not found"));
      continue;
    }
    ASSERT_NE(module, nullptr);
    EXPECT_STREQ(module->name, c.module);
    EXPECT_NE(module->dso, nullptr);
    EXPECT_TRUE(sim_log::contains("factoryInterface, __loadLib(): lib_path:" + c.path));
    // The descriptor is a variable inside the library, so its fields have to be read before this
    // call unmaps it.
    unloadLib(&module);
    EXPECT_EQ(module, nullptr);
    EXPECT_FALSE(stillLoaded(c.path));
  }
}

TEST_F(ModuleLoader, LoadReportsDescriptor) {
  install(TEST_MODULE_B, "/vendor/lib64/libvq_b.so");
  velqari_hal_module_t* module = nullptr;
  ASSERT_EQ(load_module("/vendor/lib64/libvq_b.so", &module), 0);
  ASSERT_NE(module, nullptr);
  // The 7 is fixed in the test module's source, while the minor version and the name's ending come
  // from build definitions for each variant.
  EXPECT_EQ(module->majorVer, 7);
  EXPECT_EQ(module->minorVer, 2);
  EXPECT_TRUE(sim_log::contains(
      "factoryInterface, load_module(): start to loading lib: '/vendor/lib64/libvq_b.so'"));
  EXPECT_TRUE(sim_log::contains("factoryInterface, load_module(): '/vendor/lib64/libvq_b.so' info: "
                                "majorVer=7, minorVer=2, module=[test_module_b]"));
  // The handle recorded in the descriptor is the library's own.
  void* again = dlopen("/vendor/lib64/libvq_b.so", RTLD_NOW | RTLD_NOLOAD);
  EXPECT_EQ(again, module->dso);
  // Gives back the reference the probe took, so that unloadLib can release the last one.
  if (again != nullptr) dlclose(again);
  unloadLib(&module);
}

TEST_F(ModuleLoader, LoadFailures) {
  sim_root::writeNode("/vendor/lib64/libgarbage.so", "not a shared object\n");
  install(TEST_NO_DESCRIPTOR, "/vendor/lib64/libnodesc.so");
  // Its address marks a pointer the loader did not touch, which a null start could not tell from
  // one set to null.
  velqari_hal_module_t sentinel = {};
  struct Case {
    const char* path;
    int rc;
    bool touched;  // *module was set (to null)
    std::vector<std::string> logged;
  };
  // A path that is null or missing is refused with -1 before the output pointer is written. Once
  // the file exists, a failure gives -EINVAL and a null pointer. The library without a descriptor
  // does open, so the loader has to close it again for stillLoaded() to be false.
  const Case kCases[] = {
      {nullptr, -1, false, {"load_module(): parameter error, invalid lib path"}},
      {"/vendor/lib64/libmissing.so", -1, false,
       {"lib(/vendor/lib64/libmissing.so) not found, error=No such file or directory\n"}},
      {"/vendor/lib64/libgarbage.so", -EINVAL, true,
       {"lib(/vendor/lib64/libgarbage.so) open fail, error="}},
      {"/vendor/lib64/libnodesc.so", -EINVAL, true,
       {"symbol(VELQARI_HAL) loading fail, error=", "lib(/vendor/lib64/libnodesc.so) loading fail"}},
  };
  for (const Case& c : kCases) {
    // Streaming or converting a null char pointer to a string is undefined, so the null path gets
    // a name of its own.
    SCOPED_TRACE(c.path ? c.path : "null");
    sim_log::clear();
    velqari_hal_module_t* module = &sentinel;
    EXPECT_EQ(load_module(c.path, &module), c.rc);
    EXPECT_EQ(module, c.touched ? nullptr : &sentinel);
    for (const std::string& line : c.logged) EXPECT_TRUE(sim_log::containsPart(line)) << line;
    if (c.path != nullptr) {
      EXPECT_FALSE(stillLoaded(c.path));
    }
  }
}

TEST_F(ModuleLoader, LoadsOnceAndUnloadsOnlyWhatIsLoaded) {
  install(TEST_MODULE_A, std::string(kSystem) + kName);
  velqari_hal_module_t other = {};
  // A set pointer counts as loaded, so the call must neither log a path nor open the library,
  // although the file is in place.
  velqari_hal_module_t* module = &other;
  __loadLib(&module, kName);
  EXPECT_EQ(module, &other);
  EXPECT_FALSE(sim_log::containsPart("lib_path:"));
  EXPECT_FALSE(stillLoaded(std::string(kSystem) + kName));

  module = nullptr;
  unloadLib(&module);
  EXPECT_EQ(module, nullptr);

  __loadLib(&module, kName);
  velqari_hal_module_t* first = module;
  ASSERT_NE(first, nullptr);
  // With the module already loaded, the second call keeps the same descriptor, and one unloadLib
  // ends the test.
  __loadLib(&module, kName);
  EXPECT_EQ(module, first);
  unloadLib(&module);
}

TEST_F(ModuleLoader, FoundLibraryThatFailsToLoadIsReported) {
  sim_root::writeNode(std::string(kVendor) + kName, "not a shared object\n");
  velqari_hal_module_t* module = nullptr;
  __loadLib(&module, kName);
  EXPECT_EQ(module, nullptr);
  EXPECT_TRUE(sim_log::containsPart("__loadLib(): load lib /vendor/lib64/libvq_test_module.so error."));
}

TEST_F(ModuleLoader, CandidatePathMustFitItsBuffer) {
  // "/system/lib64/" is 14 characters: 49 more make 63, 50 would be cut.
  const std::string fits = std::string(46, 'f') + ".so";
  // Directory and name come to 14 + 50 = 64 characters, which leaves no room for the terminator in
  // 64 bytes.
  const std::string cut = std::string(47, 'c') + ".so";
  sim_root::writeNode(kSystem + fits, "x");
  sim_root::writeNode(kSystem + cut, "x");
  // The cut name would read as this one.
  sim_root::writeNode(kSystem + cut.substr(0, 49), "x");
  EXPECT_EQ(__getLibPath(fits.c_str()), kSystem + fits);
  EXPECT_EQ(__getLibPath(cut.c_str()), "");

  char out[64];
  // With no NUL in the fill, the first check shows that a failed search writes nothing, and the
  // later string comparison shows that a successful one writes its own terminator.
  memset(out, 'Z', sizeof(out));
  std::vector<char> name(cut.begin(), cut.end());
  name.push_back('\0');
  getLibPath(out, name.data());
  EXPECT_EQ(std::string(out, sizeof(out)), std::string(64, 'Z'));

  name.assign(fits.begin(), fits.end());
  name.push_back('\0');
  getLibPath(out, name.data());
  EXPECT_STREQ(out, (kSystem + fits).c_str());
}

}  // namespace
