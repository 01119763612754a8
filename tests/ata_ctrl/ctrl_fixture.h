#pragma once
// A control table over the recording factory-interface and custom-NV
// services, and what one dispatch leaves: the message, the verdict and the
// serial reply.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ata/ata_ctrl.h"
#include "control/log_capture.h"
#include "support/fakes/fake_custom_nv.h"
#include "support/fakes/fake_factory_interface.h"
#include "support/table_reply.h"

namespace ctrl_test {

// Positions of the factory-interface operations the control words call.
namespace fi {
constexpr int kSetCustomerSN = 24, kSetOemPhoneSn = 26;
constexpr int kOpenNodeLed = 99, kBackFlashLight = 107, kOptBacklight = 108;
constexpr int kStartCharge = 122, kStopCharge = 123, kWriteMarkBit = 126, kCtrModem = 141;
constexpr int kSetQenCali = 161, kSetWifiAddress = 162, kSetBtAddress = 164;
constexpr int kSetHardwareVer = 171, kWechatKey = 181;
constexpr int kNtcDisable = 186, kMtkRtc = 187, kVibratorCali = 198;
constexpr int kPlCalibFlag = 211, kPlTestFlag = 212, kNfcTestFlag = 213;
}  // namespace fi

// Read and write positions of the product record on the custom-NV service.
constexpr int kProductRead = 3, kProductWrite = 2;

using Reply = table_test::Reply;

// A result the table never writes, so that a refusal shows.
constexpr int kUntouched = 7;

inline Reply ask(ata_ctrl& table, const std::string& text) {
  return table_test::dispatch(table, "ctrl", text, kUntouched);
}

class CtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fi = new fakes::FakeFactoryInterface;
    fi->registerAsService();
    nv = new fakes::FakeCustomNv;
    nv->registerAsService();
    table = std::make_unique<ata_ctrl>();
    sim_log::clear();
  }

  Reply ask(const std::string& text) { return ctrl_test::ask(*table, text); }
  // The argument texts of every call made at a position, call by call.
  std::vector<std::vector<std::string>> argsAt(int position) {
    std::vector<std::vector<std::string>> args;
    for (const fakes::Call& c : fi->callsAt(position)) args.push_back(c.args);
    return args;
  }

  // The line passes with exactly one call, at `position`, with `args`.
  void expectOneCall(const std::string& line, int position, const std::vector<std::string>& args) {
    fi->clearCalls();
    EXPECT_EQ(ask(line).serial, "\r\npass\r\n") << line;
    EXPECT_EQ(argsAt(position), std::vector<std::vector<std::string>>{args}) << line;
    EXPECT_EQ(fi->calls().size(), 1u) << line;
  }

  ::android::sp<fakes::FakeFactoryInterface> fi;
  ::android::sp<fakes::FakeCustomNv> nv;
  std::unique_ptr<ata_ctrl> table;
};

}  // namespace ctrl_test
