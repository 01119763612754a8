// The device facade's life cycle: the instance it records, the objects it
// owns over one configuration, with the phone's services up and with all
// of them absent.
#include "bsp/bspFactoryComm.h"

#include <gtest/gtest.h>

#include "ata/ata_comm_base.h"
#include "conf/interfaceConf.h"
#include "control/log_capture.h"
#include "factorynv/factoryNv.h"
#include "hal/Sensors.h"
#include "hal/backlight.h"
#include "hal/batteryInfo.h"
#include "hal/drivernode.h"
#include "hal/flashLight.h"
#include "hal/hardwareInfo.h"
#include "hal/light.h"
#include "hal/smartpa.h"
#include "hal/systemInfo.h"
#include "hal/touchext.h"
#include "services/customnv_service.h"
#include "services/light_service.h"
#include "services/qcrinvopt_service.h"
#include "services/sensors_service.h"

namespace {

// Every owned object is there and points at the facade's configuration.
void expectOwnedOverOneConfiguration(const bspFactoryComm& f) {
  ASSERT_NE(f.mConf, nullptr);
  const halBase* owned[] = {f.mFactoryNv, f.mLight,    f.mFlashLight, f.mBacklight,
                            f.mHardwareInfo, f.mSmartpa, f.mSystemInfo, f.mTouchext,
                            f.mBatteryInfo, f.mDrivernode, f.mSensors};
  for (const halBase* object : owned) {
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->conf, f.mConf);
  }
}

TEST(FacadeLifeCycle, InstanceIsNullUntilBuiltAndClearedWhenItGoes) {
  EXPECT_EQ(bspFactoryComm::getInstance(), nullptr);
  {
    bspFactoryComm facade;
    EXPECT_EQ(bspFactoryComm::getInstance(), &facade);
    EXPECT_TRUE(facade.initBspComm());
    sim_log::clear();
  }
  EXPECT_EQ(bspFactoryComm::getInstance(), nullptr);
  EXPECT_TRUE(sim_log::logged("~bspFactoryComm", "~bspFactoryComm"));
}

TEST(FacadeLifeCycle, AnEarlierFacadeGoingLeavesTheLaterInstance) {
  auto first = std::make_unique<bspFactoryComm>();
  bspFactoryComm second;
  first.reset();
  EXPECT_EQ(bspFactoryComm::getInstance(), &second);
}

TEST(FacadeLifeCycle, HandlerTablesCopyTheInstanceWhenBuilt) {
  ata_comm_base before;
  EXPECT_EQ(before.facade, nullptr);
  bspFactoryComm facade;
  ata_comm_base after;
  EXPECT_EQ(after.facade, &facade);
  // The copy is never refreshed.
  EXPECT_EQ(before.facade, nullptr);
}

TEST(FacadeLifeCycle, BuildsOverTheDefaultProfileWithThePhonesServices) {
  sim_services::registerCustomNvService();
  sim_services::registerQcriNvOptService();
  sim_services::registerLightService();
  sim_services::registerSensorServices();
  bspFactoryComm facade;
  expectOwnedOverOneConfiguration(facade);
  EXPECT_EQ(facade.mConf->acm_port, "/dev/ttyGS0");
  // Each object read its own section of the profile.
  EXPECT_EQ(facade.mBatteryInfo->capacity, "/sys/class/power_supply/battery/capacity");
  EXPECT_EQ(facade.mSystemInfo->wechat_cmd, "record wechat_key");
  EXPECT_NE(facade.mFactoryNv->flag_runin, nullptr);
  EXPECT_EQ(facade.get_battery_capacity(), 78);
  EXPECT_EQ(facade.get_SarInfo(), "sx93");
}

TEST(FacadeLifeCycle, BuildsWithEveryServiceAbsent) {
  bspFactoryComm facade;
  expectOwnedOverOneConfiguration(facade);
  // Node-backed operations still answer; service-backed ones fail softly.
  EXPECT_EQ(facade.get_battery_capacity(), 78);
  EXPECT_FALSE(facade.battery_led(true));
  EXPECT_EQ(facade.getSensorName(1), "");
  std::string sn = "untouched";
  EXPECT_TRUE(facade.get_CustomerSN(sn));
  EXPECT_EQ(sn, "");
}

}  // namespace
