#pragma once
// A control table over the recording factory-interface and custom-NV
// services, and what one dispatch leaves: the message, the verdict and the
// serial reply.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ata/ata_ctrl.h"
#include "bsp/bspFactoryComm.h"
#include "control/log_capture.h"
#include "factorynv/factoryNv.h"
#include "services/qcrinvopt_service.h"
#include "support/fakes/fake_custom_nv.h"
#include "support/fakes/fake_factory_interface.h"
#include "support/table_reply.h"

namespace ctrl_test {

// The factory-interface operations by position: fi::getRomSize.
using fi = ::fakes::FakeFactoryInterface::method;

// Read and write positions of the product record on the custom-NV service.
constexpr int kProductRead = fakes::FakeCustomNv::method::get_product_info;
constexpr int kProductWrite = fakes::FakeCustomNv::method::set_product_info;

using Reply = table_test::Reply;

// A result the table never writes, so that a refusal shows.
constexpr int kUntouched = 7;

inline Reply ask(ata_ctrl& table, const std::string& text) {
  return table_test::dispatch(table, "ctrl", text, kUntouched);
}

// A factory NV store that keeps the serial numbers in memory: the
// platform's store cannot write them.
class MemoryNv : public factoryNv {
 public:
  using factoryNv::factoryNv;
  bool get_SN(std::string& out) override {
    out = sn;
    return true;
  }
  bool set_SN(std::string& in) override {
    sn = in;
    return true;
  }
  bool get_PhoneSN(std::string& out) override {
    out = phoneSn;
    return true;
  }
  bool set_PhoneSN(std::string& in) override {
    phoneSn = in;
    return true;
  }
  std::string sn;
  std::string phoneSn;
};

// The phone's AT host: the recording services, the device facade over the
// profile (its NV store on the simulated radio NV service), then the table,
// which copies the facade's instance.
class CtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fi = new fakes::FakeFactoryInterface;
    fi->registerAsService();
    nv = new fakes::FakeCustomNv;
    nv->registerAsService();
    radioNv = sim_services::registerQcriNvOptService();
    facade = std::make_unique<bspFactoryComm>();
    delete facade->mFactoryNv;
    facade->mFactoryNv = new MemoryNv(facade->mConf);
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
  ::android::sp<sim_services::QcriNvOptService> radioNv;
  std::unique_ptr<bspFactoryComm> facade;
  std::unique_ptr<ata_ctrl> table;
};

}  // namespace ctrl_test
