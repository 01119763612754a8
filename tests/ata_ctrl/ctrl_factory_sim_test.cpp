// Control words over factory-sim: a station writes through a control word
// and reads the value back with the matching query word, the whole road
// through the phone's factory-interface service, its facade and its stores.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "station/factory_sim_process.h"

namespace {

struct RoundTrip {
  const char* control;  // the AT+CTRL= line
  const char* query;    // the AT+QUERY= line that reads it back
  std::string answer;   // the query's reply
};

TEST(FactorySimControl, WrittenValuesAreReadBackByTheirQueryWord) {
  sim_phone::factory_sim sim(std::vector<std::string>{});
  ASSERT_TRUE(sim.ready());
  const RoundTrip cases[] = {
      // A product field comes back whole, NUL padding included.
      {"AT+CTRL=setCustomerSn,CSN20260001", "AT+QUERY=customersn",
       std::string("CSN20260001") + std::string(21, '\0')},
      {"AT+CTRL=setOemPhoneSn,OPS77", "AT+QUERY=oemphonesn",
       std::string("OPS77") + std::string(27, '\0')},
      {"AT+CTRL=writemmicu,pass", "AT+QUERY=readmmicu", "pass"},
      {"AT+CTRL=writemmicu,fail", "AT+QUERY=readmmicu", "fail"},
      {"AT+CTRL=writepcbcu,pass", "AT+QUERY=readpcbcu", "pass"},
      {"AT+CTRL=setHwVersionNv,HW2.1", "AT+QUERY=READ_HWVERSION_NV", "HW2.1"},
  };
  for (const RoundTrip& c : cases) {
    EXPECT_EQ(sim.atLine(c.control), "\r\npass\r\n") << c.control;
    EXPECT_EQ(sim.atLine(c.query), c.answer) << c.control;
  }
  EXPECT_EQ(sim.stop(), 0);
}

}  // namespace
