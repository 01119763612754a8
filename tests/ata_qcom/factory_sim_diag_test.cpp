// A factory command as a station sends it to factory-sim's diag socket: one
// request packet in, the dispatcher's refusal with its error number out.
#include <gtest/gtest.h>

#include "diag_packets.h"
#include "station/factory_sim_process.h"

namespace {

using diag_test::errorReply;
using diag_test::facRequest;
using diag_test::Packet;
using diag_test::withError;

TEST(FactorySimDiag, RefusedGroupComesBackWithItsNumber) {
  sim_phone::factory_sim sim(std::vector<std::string>{});
  ASSERT_TRUE(sim.ready());
  const Packet req = facRequest(5, 0);
  EXPECT_EQ(errorReply(19, withError(req, 11)), sim.diag(req));
}

}  // namespace
