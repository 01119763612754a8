#include "hal/halBase.h"

#include <gtest/gtest.h>

#include <memory>

#include "control/hardwareinfo_control.h"
#include "support/sim_root.h"

namespace {

// A configured class the way the device classes are built.
class probe : public halBase {
 public:
  explicit probe(interfaceConf* conf) : halBase(conf) { config = conf->getPlatformConfig("probe"); }
};

TEST(HalBase, HoldsTheConfigurationAndItsSection) {
  sim_root::writeNode("/vendor/etc/velqari/factoryInterfaceConfig.json",
                      R"({"probe": {"node": "/sys/a", "qcom": {"node": "/sys/b"}}})");
  sim_hwinfo::writeTable("");
  auto conf = std::make_unique<interfaceConf>();

  halBase bare(conf.get());
  EXPECT_EQ(bare.conf, conf.get());
  EXPECT_TRUE(bare.config.isNull());

  std::unique_ptr<halBase> object = std::make_unique<probe>(conf.get());
  EXPECT_EQ(object->config["node"], "/sys/b");
  EXPECT_EQ(conf->last_section, "probe");
  // The configuration is not the object's to free.
  object.reset();
  EXPECT_EQ(conf->get_acm_port(), "");
}

}  // namespace
