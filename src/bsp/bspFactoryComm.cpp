// The facade's life cycle and the operations that reach the lights, flash,
// backlight, amplifier, touch, system-information and sensor objects.
#include "bsp/bspFactoryComm.h"

#include <atomic>
#include <utility>

#include "conf/interfaceConf.h"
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
#include "utils/mmi_log.h"

namespace {

// The AT handler base copies it when the command tables are built.
std::atomic<bspFactoryComm*> sInstance{nullptr};

// Sensor type numbers of the two SAR sensors.
constexpr int kSarSensorType = 33171005;
constexpr int kSar2SensorType = 65610;

}  // namespace

// Members are built in the body, in the order the hardware classes expect:
// the instance is visible before any of them, the configuration first.
bspFactoryComm::bspFactoryComm()
    : mLight(nullptr),
      mFlashLight(nullptr),
      mBacklight(nullptr),
      mHardwareInfo(nullptr),
      mSmartpa(nullptr),
      mSystemInfo(nullptr),
      mTouchext(nullptr),
      mBatteryInfo(nullptr),
      mDrivernode(nullptr),
      mSensors(nullptr),
      mConf(nullptr),
      mFactoryNv(nullptr) {
  sInstance = this;
  mConf = new interfaceConf();
  mFactoryNv = new factoryNv(mConf);
  mLight = new light(mConf);
  mFlashLight = new flashLight(mConf);
  mBacklight = new backlight(mConf);
  mHardwareInfo = new hardwareInfo(mConf);
  mSmartpa = new smartpa(mConf);
  mSystemInfo = new systemInfo(mConf);
  mTouchext = new touchext(mConf);
  mBatteryInfo = new batteryInfo(mConf);
  mDrivernode = new drivernode(mConf);
  mSensors = new Sensors(mConf);
}

// The configuration goes last: every other owned object points at it.
bspFactoryComm::~bspFactoryComm() {
  MMI_LOGI("~bspFactoryComm");
  delete mFactoryNv;
  delete mLight;
  delete mFlashLight;
  delete mBacklight;
  delete mHardwareInfo;
  delete mSmartpa;
  delete mSystemInfo;
  delete mTouchext;
  delete mBatteryInfo;
  delete mDrivernode;
  delete mSensors;
  delete mConf;
  bspFactoryComm* self = this;
  sInstance.compare_exchange_strong(self, nullptr);
}

bspFactoryComm* bspFactoryComm::getInstance() { return sInstance; }

bool bspFactoryComm::initBspComm() { return true; }

// Sensors.
std::string bspFactoryComm::getSensorName(int type) { return mSensors->getSensorName(type); }
std::vector<int32_t> bspFactoryComm::getSensorData(int type) {
  return mSensors->getSensorData(type);
}
int32_t bspFactoryComm::read_als_calibration_coef() {
  return mSensors->read_als_calibration_coef();
}
int32_t bspFactoryComm::read_als_leak_calibration_coef() {
  return mSensors->read_als_leak_calibration_coef();
}
std::string bspFactoryComm::get_SarInfo() { return mSensors->getSensorName(kSarSensorType); }
std::string bspFactoryComm::get_Sar2Info() { return mSensors->getSensorName(kSar2SensorType); }
bool bspFactoryComm::sensor_do_calibration(int type, std::vector<int> params) {
  return mSensors->do_calibration(type, std::move(params));
}
bool bspFactoryComm::writeProxSensorData(int value) {
  return mSensors->writeProxSensorData(value);
}
bool bspFactoryComm::do_reset_sensor_cali(int type) {
  return mSensors->do_reset_sensor_cali(type);
}

// Lights, flash and backlight.
bool bspFactoryComm::OpenLed(int color) { return mLight->ctr_led(color); }
bool bspFactoryComm::node_Led(bool on, int color) {
  mLight->ctr_node_led(on, color);
  return true;
}
bool bspFactoryComm::battery_led(bool on) { return mLight->ctr_battery(on); }
bool bspFactoryComm::keypad_led(bool on) { return mLight->ctr_keypad(on); }
bool bspFactoryComm::lcd_led(int level) { return mLight->ctr_lcd(level); }
int bspFactoryComm::get_backlight() { return mLight->get_backlight(); }
bool bspFactoryComm::opt_front_flashLight(bool on, bool unused) {
  return mFlashLight->opt_front_flashLight(on, unused);
}
bool bspFactoryComm::opt_back_flashLight(bool on, bool cold) {
  return mFlashLight->opt_back_flashLight(on, cold);
}
bool bspFactoryComm::opt_backlight(int which, int level) {
  return mBacklight->opt_backlight(which, level);
}

// Amplifier, touch panel, system information.
bool bspFactoryComm::smartpa_calibration() { return mSmartpa->calibration(); }
std::string bspFactoryComm::smartpa_getImpedance() { return mSmartpa->getImpedance(); }
bool bspFactoryComm::smartpa_calibration_clear() { return mSmartpa->calibration_clear(); }
bool bspFactoryComm::tpTest() { return mTouchext->tpOpenShort(); }
int bspFactoryComm::get_DCameraCalFlag() { return mSystemInfo->getDCameraCalFlag(); }
int bspFactoryComm::get_keybox_flag() { return mSystemInfo->get_keybox_flag(); }
