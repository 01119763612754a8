// Control words over factory-sim: a station writes through a control word
// and reads the value back with the matching query word, the whole road
// through the phone's factory-interface service, its facade and its stores.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "station/factory_sim_process.h"
#include "support/sim_root.h"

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
  const std::string kPass = "\r\npass\r\n";
  for (const RoundTrip& c : cases) {
    EXPECT_EQ(sim.atLine(c.control, kPass.size()), kPass) << c.control;
    EXPECT_EQ(sim.atLine(c.query, c.answer.size()), c.answer) << c.control;
  }
  // Nothing beyond the answers.
  EXPECT_EQ(sim.atStation().receive(serial_test::kSilenceMs), "");
  EXPECT_EQ(sim.stop(), 0);
}

constexpr const char* kFactoryDir = "/efs/factory";
constexpr const char* kPbaSn = "/efs/factory/pba_sn";

// What the phone's process reports as its file-creation mask.
std::string umaskOf(pid_t pid) {
  const std::string status = sim_root::readNode("/proc/" + std::to_string(pid) + "/status");
  const size_t at = status.find("Umask:\t");
  return at == std::string::npos ? "" : status.substr(at + 7, 4);
}

TEST(FactorySimControl, AFullDiskAnswersFailAndKeepsTheSerial) {
  sim_root::writeNode(kPbaSn, "PBA-OLD");
  ASSERT_TRUE(sim_root::fullDisk(kFactoryDir, 64 * 1024));
  sim_phone::factory_sim sim(std::vector<std::string>{});
  ASSERT_TRUE(sim.ready());
  EXPECT_EQ(sim.atLine("AT+CTRL=setPCBASN,PBA-NEW"), "\r\nfail\r\n");
  EXPECT_EQ(sim_root::readNode(kPbaSn), "PBA-OLD");
  EXPECT_EQ(sim.stop(), 0);
  sim_root::emptyDisk(kFactoryDir);
}

TEST(FactorySimControl, CreatingAFactoryFileLeavesTheProcessMaskAlone) {
  sim_root::removeNode(kPbaSn);
  const mode_t before = umask(022);  // what the phone inherits
  sim_phone::factory_sim sim(std::vector<std::string>{});
  umask(before);
  ASSERT_TRUE(sim.ready());
  EXPECT_EQ(sim.atLine("AT+CTRL=setPCBASN,PBA1"), "\r\npass\r\n");
  EXPECT_EQ(sim_root::readNode(kPbaSn), "PBA1");
  struct stat st;
  ASSERT_EQ(stat(kPbaSn, &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  EXPECT_EQ(umaskOf(sim.pid()), "0022");
  EXPECT_EQ(sim.stop(), 0);
}

constexpr const char* kLabel = "/mnt/vendor/persist/elabel/regulatory_info.png";
constexpr const char* kLabelCopy = "/mnt/vendor/persist/elabel/regulatory_info_copy.png";

// The station aborts an upload after a chunk and starts over; the new upload
// fails its digest check: the phone keeps the label it had.
TEST(FactorySimControl, AnAbortedUploadThenAWrongDigestRestoresTheOriginalLabel) {
  const std::string original = sim_root::readNode(kLabel);
  ASSERT_FALSE(original.empty());
  sim_root::removeNode(kLabelCopy);
  sim_phone::factory_sim sim(std::vector<std::string>{});
  ASSERT_TRUE(sim.ready());
  for (const char* step : {"start", "89 50 4E 47", "start", "0D 0A 1A 0A"}) {
    EXPECT_EQ(sim.atLine(std::string("AT+CTRL=setElabel,") + step), "\r\npass\r\n") << step;
  }
  EXPECT_EQ(sim.atLine("AT+CTRL=setElabel,md5=0123456789abcdef0123456789abcdef"), "\r\nfail\r\n");
  EXPECT_EQ(sim_root::readNode(kLabel), original);
  EXPECT_FALSE(sim_root::exists(kLabelCopy));
  EXPECT_EQ(sim.stop(), 0);
}

}  // namespace
