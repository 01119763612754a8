#pragma once
// A query table over the fake factory-interface and custom-NV services, and
// what one dispatch leaves: the message, the verdict and the serial reply.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ata/ata_query.h"
#include "control/log_capture.h"
#include "support/fakes/fake_custom_nv.h"
#include "support/fakes/fake_factory_interface.h"
#include "support/table_reply.h"

namespace query_test {

// Positions of the factory-interface operations the query words call.
namespace fi {
constexpr int kBatteryId = 0, kChargeIC = 1, kChargeICInfo = 2, kChargerCurrent = 3;
constexpr int kBatteryTemp = 5, kBatteryCapacity = 6, kBatteryVoltage = 7;
constexpr int kBatteryStatus = 8, kBatteryHealth = 9, kBatteryImpedance = 10;
constexpr int kBoardID = 45, kSecDat = 46, kCpuFeatureId = 47;
constexpr int kHallModel = 53, kNfcModel = 54, kCpuid = 56, kChipid = 58;
constexpr int kLcdInfo = 59, kTPInfo = 60, kSubLcdInfo = 61, kSubTPInfo = 62;
constexpr int kTPLockDown = 63, kSarInfo = 64;
constexpr int kMainCamera = 66, kSubCamera = 67, kMainCamera2 = 68, kSubCamera2 = 69;
constexpr int kWideCamera = 70, kIRCamera = 71, kMacroCamera = 72;
constexpr int kFMInfo = 76, kHardwareId = 80, kRomSize = 82;
constexpr int kFlashFw = 88, kFlashInfo = 89, kUfsId = 90, kSensorName = 92;
constexpr int kCpuFreq = 116, kCpuname = 117, kRamSize = 120, kMemType = 121;
constexpr int kTestResultFromNV = 125, kMarkBitFromNV = 127, kRuninFlag = 129;
constexpr int kSimtrayIsOk = 134, kSimtray2IsOk = 135, kSimtrayCard = 136, kRFCable = 137;
constexpr int kFlashlightCali = 138, kCameraCali = 139, kCameraVerify = 140;
constexpr int kSimCardStatus = 146, kWifiAddress = 163, kBtAddress = 165;
constexpr int kHardwareVer = 170, kMainBoardTemp = 173, kWechatKey = 181;
constexpr int kVibCaliCal = 199, kVibCaliReceive = 200, kVibImpedance = 201;
constexpr int kVibCalf0 = 202, kVibOscCal = 203, kVibVendor = 204, kVibCaliReceiveCal = 207;
constexpr int kSmartpaIC = 209, kSmartpaCaliData = 218;
}  // namespace fi

// Read position of the product record on the custom-NV service.
constexpr int kProductInfoRead = 3;

using Reply = table_test::Reply;

inline Reply ask(ata_query& table, const std::string& text) {
  return table_test::dispatch(table, "query", text, 1);
}

class QueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (withServices()) {
      fi = new fakes::FakeFactoryInterface;
      fi->registerAsService();
      nv = new fakes::FakeCustomNv;
      nv->registerAsService();
    }
    table = std::make_unique<ata_query>();
    sim_log::clear();
  }

  virtual bool withServices() const { return true; }

  Reply ask(const std::string& text) { return query_test::ask(*table, text); }
  void answerText(int position, const std::string& text) { fi->answer(position).texts = {text}; }
  void answerInt(int position, int32_t value) { fi->answer(position).i = value; }
  void answerBool(int position, bool value) { fi->answer(position).b = value; }
  // The argument texts of the one call made at a position.
  std::vector<std::string> argsAt(int position) {
    auto calls = fi->callsAt(position);
    EXPECT_EQ(calls.size(), 1u) << "calls at position " << position;
    return calls.empty() ? std::vector<std::string>() : calls[0].args;
  }

  ::android::sp<fakes::FakeFactoryInterface> fi;
  ::android::sp<fakes::FakeCustomNv> nv;
  std::unique_ptr<ata_query> table;
};

// The same table with neither service registered.
class NoServiceQueryTest : public QueryTest {
 protected:
  bool withServices() const override { return false; }
};

}  // namespace query_test
