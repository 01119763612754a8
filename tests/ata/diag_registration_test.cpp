// Registration of the diag command service by the hub's construction.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "ata/ataFactoryComm.h"
#include "ata_qcom/ata_qcom.h"
#include "control/diag_control.h"
#include "control/log_capture.h"

using sim_diag::Outcome;
using sim_diag::Packet;

namespace {

// The code goes out low byte first: 52 becomes 52, 0 and 0x3400 becomes 0, 52.
Packet header(uint8_t subsys, uint16_t code) {
  return {75, subsys, static_cast<uint8_t>(code & 0xff), static_cast<uint8_t>(code >> 8)};
}

// A refusal is the error code followed by the whole request, so a 4-byte header gives a 5-byte
// reply.
Packet errorReply(uint8_t code, const Packet& req) {
  Packet p(req.size() + 1);
  p[0] = code;
  std::copy(req.begin(), req.end(), p.begin() + 1);
  return p;
}

// The failures are armed before instantiate because building the hub runs the initialization. Two
// failed tries and one good one make three calls, and the lower bound of 3.9 seconds means a wait
// of nearly two seconds after each failure.
TEST(DiagRegistration, InitDiagWaitsUntilTheLibraryAnswers) {
  sim_diag::failInit(2);
  const auto start = std::chrono::steady_clock::now();
  ataFactoryComm* hub = ataFactoryComm::instantiate();
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(3900));
  EXPECT_EQ(2, sim_log::countLogged("", "diagServer Test App: Diag_LSM_Init() failed."));
  EXPECT_TRUE(sim_log::logged("", "initDiag init OK."));
  EXPECT_EQ(3, sim_diag::initCalls());
  EXPECT_TRUE(sim_diag::connected());
  EXPECT_EQ(hub, qcom_ata_Ctr);
  ASSERT_NE(nullptr, hub->qcom);
  EXPECT_EQ(hub, hub->qcom->ctr);
}

// The library hands the context pointer back later, so the int it points to has to outlive the
// registration.
TEST(DiagRegistration, RegistersTheNvClientCallback) {
  ataFactoryComm::instantiate();
  EXPECT_EQ(1, sim_diag::callbackRegistrations());
  ASSERT_NE(nullptr, sim_diag::callbackContext());
  EXPECT_EQ(100, *static_cast<int*>(sim_diag::callbackContext()));
  EXPECT_TRUE(sim_log::logged("initDiag", "diag: register callback\n"));
}

// The codes sit right beside the served ones (52, 54, 251 to 253), including the gap at 53.
// Subsystem 12 with code 52, and 0x3400 with 52 in the high byte, show that the subsystem and both
// code bytes count.
TEST(DiagRegistration, CodesWithoutARowAreBadCommands) {
  ataFactoryComm::instantiate();
  const Packet cases[] = {
      header(11, 50),  header(11, 53),  header(11, 250), header(11, 254),
      header(11, 0),   header(12, 52),  header(11, 0x3400),
  };
  for (const Packet& req : cases) {
    sim_diag::Result r = sim_diag::request(req);
    ASSERT_EQ(Outcome::kReply, r.outcome);
    EXPECT_EQ(errorReply(19, req), r.reply) << int(req[2]) << "/" << int(req[3]);
  }
}

TEST(DiagRegistration, EachCommandReachesAHandler) {
  ataFactoryComm::instantiate();
  // The library answers 19 only for a code no row holds; whatever a handler
  // makes of the bare header, it is not that.
  for (uint16_t code : {52, 54, 251, 252, 253}) {
    const Packet req = header(11, code);
    sim_diag::Result r = sim_diag::request(req);
    // Only a reply can be the refusal, so any other outcome except a timeout passes.
    ASSERT_NE(Outcome::kTimeout, r.outcome) << code;
    if (r.outcome == Outcome::kReply) {
      EXPECT_NE(errorReply(19, req), r.reply) << code;
    }
  }
}

}  // namespace
