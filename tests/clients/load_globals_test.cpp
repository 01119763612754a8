// What loading the library builds before its first call. This program does
// not link the library: each test loads it with dlopen, so its load-time
// globals run under the test's eyes (the service registry lives in the
// platform library, which this program shares with the loaded one). The
// library's classes are only looked at, never called, except through dlsym.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "control/hidl_control.h"
#include "support/fakes/fake_factory_interface.h"
#include "utils/customNvUtils.h"
#include "utils/factoryInterfaceUtils.h"

namespace {

using ::android::sp;
using FI = ::interfaces::factoryInterface::V1_0::IFactoryInterface;

class LoadGlobalsTest : public ::testing::Test {
 protected:
  void load() {
    handle = dlopen(FI_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
  }
  // A global of the library; texts and containers of texts carry the
  // library ABI tag in their symbol names.
  template <typename T>
  T* global(const std::string& name) {
    void* found = dlsym(handle, name.c_str());
    if (found == nullptr) {
      std::string tagged = "_Z" + std::to_string(name.size()) + name + "B5cxx11";
      found = dlsym(handle, tagged.c_str());
    }
    EXPECT_NE(found, nullptr) << name;
    return static_cast<T*>(found);
  }
  // factoryInterfaceUtils::getFactoryInterfaceService of the loaded library.
  bool acquire() {
    using Acquire = bool (*)();
    auto fn = reinterpret_cast<Acquire>(
        dlsym(handle, "_ZN21factoryInterfaceUtils26getFactoryInterfaceServiceEv"));
    EXPECT_NE(fn, nullptr);
    return fn != nullptr && fn();
  }
  void* handle = nullptr;
};

TEST_F(LoadGlobalsTest, LoadingWithoutTheServiceLooksItUpOnceAndCompletes) {
  ASSERT_EQ(sim_hidl::lookupCount(FI::descriptor), 0);
  load();
  EXPECT_EQ(sim_hidl::lookupCount(FI::descriptor), 1);
  // No other client contacts its service at load.
  EXPECT_EQ(sim_hidl::lookupCount("interfaces.customNvService@1.0::ICustomNv"), 0);
  EXPECT_EQ(sim_hidl::lookupCount("interfaces.factoryAta@1.0::IFactoryAta"), 0);
  EXPECT_EQ(sim_hidl::lookupCount("android.hardware.light@2.0::ILight"), 0);
  EXPECT_EQ(sim_hidl::lookupCount("android.frameworks.sensorservice@1.0::ISensorManager"), 0);
  EXPECT_EQ(sim_hidl::lookupCount("android.hardware.sensors@1.0::ISensors"), 0);
  EXPECT_EQ(sim_hidl::lookupCount("vendor.qti.hardware.sensorscalibrate@1.0::ISensorsCalibrate"), 0);

  // The first call then looks the service up again.
  sp<fakes::FakeFactoryInterface> fake = new fakes::FakeFactoryInterface;
  fake->registerAsService();
  EXPECT_TRUE(acquire());
  EXPECT_EQ(sim_hidl::lookupCount(FI::descriptor), 2);
  EXPECT_EQ(sim_hidl::linkCount(fake), 1u);
}

TEST_F(LoadGlobalsTest, ServiceFoundAtLoadIsHeldAndWatched) {
  sp<fakes::FakeFactoryInterface> fake = new fakes::FakeFactoryInterface;
  fake->registerAsService();
  load();
  EXPECT_EQ(sim_hidl::lookupCount(FI::descriptor), 1);
  EXPECT_EQ(sim_hidl::linkCount(fake), 1u);
  EXPECT_TRUE(acquire());
  EXPECT_EQ(sim_hidl::lookupCount(FI::descriptor), 1);  // held since load
}

TEST_F(LoadGlobalsTest, FirstValues) {
  load();
  auto* pkg = global<std::string>("velqari_pkg");
  ASSERT_NE(pkg, nullptr);
  EXPECT_EQ(*pkg, "com.factory.velqari");

  auto* prefixes = global<std::vector<std::string>>("at_cmd_prefix");
  ASSERT_NE(prefixes, nullptr);
  EXPECT_EQ(*prefixes,
            (std::vector<std::string>{"AT+", "AT*", "AT@", "ATD", "ATE", "AT$", "AT^"}));

  auto* spkItems = global<std::vector<std::string>>("spk_cali_items");
  ASSERT_NE(spkItems, nullptr);
  EXPECT_EQ(*spkItems, (std::vector<std::string>{"rel", "f0l", "rer", "f0r"}));

  auto* runIn = global<std::string>("RunInFlag");
  ASSERT_NE(runIn, nullptr);
  EXPECT_EQ(*runIn, "");

  auto* utils = global<factoryInterfaceUtils>("interfaceUtils");
  ASSERT_NE(utils, nullptr);
  EXPECT_EQ(utils->mRuninStartOffset, 0);
  EXPECT_EQ(utils->mRuninTimeOffset, 1);
  EXPECT_EQ(utils->mRuninResultOffset, 2);
  EXPECT_EQ(utils->mRuninTimesOffset, 3);
  EXPECT_EQ(utils->mRuninFlagSize, 4);

  auto* oem = global<customNvUtils>("oemUtils");
  ASSERT_NE(oem, nullptr);
  EXPECT_EQ(oem->CUSTOM_NV_TYPE, 0);
}

}  // namespace
