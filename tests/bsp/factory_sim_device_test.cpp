// A station's device queries over factory-sim: the line travels the serial
// port, the codec, the router, the query table and the factory-interface
// client to the simulated phone's service, its facade and the hardware
// class, which reads the profile's node.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "services/customnv_service.h"
#include "station/factory_sim_process.h"
#include "support/sim_root.h"

namespace {

using ::interfaces::customNvService::V1_0::CUSTOM_PRODUCT_INFO;

// The first word of a profile node, as the battery class reads it.
std::string node(const std::string& path) {
  std::string text = sim_root::readNode(path);
  return text.substr(0, text.find_first_of(" \t\r\n"));
}

TEST(FactorySimDevice, BatteryReadingsAreTheProfilesNodes) {
  sim_phone::factory_sim sim(std::vector<std::string>{});
  ASSERT_TRUE(sim.ready());
  struct Case {
    const char* line;
    std::string answer;
  };
  const Case kCases[] = {
      {"AT+QUERY=battery,capacity", node("/sys/class/power_supply/battery/capacity")},
      {"AT+QUERY=battery,status", node("/sys/class/power_supply/battery/status")},
  };
  for (const Case& c : kCases) EXPECT_EQ(sim.atLine(c.line, c.answer.size()), c.answer) << c.line;
  // A node changed while the phone runs is read anew.
  sim_root::writeNode("/sys/class/power_supply/battery/capacity", "42\n");
  EXPECT_EQ(sim.atLine("AT+QUERY=battery,capacity", 2), "42");
  EXPECT_EQ(sim.atStation().receive(serial_test::kSilenceMs), "");
}

TEST(FactorySimDevice, MemorySizesAnswerNumbers) {
  sim_phone::factory_sim sim(std::vector<std::string>{});
  ASSERT_TRUE(sim.ready());
  const std::regex gigabytes("[0-9]+G");
  const std::string ram = sim.atLineUntil("AT+QUERY=RAM", "G");
  const std::string rom = sim.atLineUntil("AT+QUERY=ROM", "G");
  EXPECT_TRUE(std::regex_match(ram, gigabytes)) << ram;
  EXPECT_TRUE(std::regex_match(rom, gigabytes)) << rom;
}

TEST(FactorySimDevice, ProductFieldIsItsWhole32Bytes) {
  sim_phone::factory_sim sim(std::vector<std::string>{});
  ASSERT_TRUE(sim.ready());
  // The record as the phone's custom-NV service keeps it, written beside it.
  CUSTOM_PRODUCT_INFO record{};
  memcpy(record.customerSn, "CSN12345", 8);
  sim_services::CustomNvService store;
  ASSERT_TRUE(store.set_product_info(0, record));
  const std::string field = std::string("CSN12345") + std::string(24, '\0');
  EXPECT_EQ(sim.atLine("AT+QUERY=customersn", field.size()), field);
  EXPECT_EQ(sim.atStation().receive(serial_test::kSilenceMs), "");
}

}  // namespace
