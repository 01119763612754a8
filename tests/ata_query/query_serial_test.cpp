// Query lines from a station over a pseudo-terminal through the hub's serial
// reader: product fields arrive as their whole 32 bytes, and words the table
// does not answer reach the application client.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ata/ataFactoryComm.h"
#include "conf/interfaceConf.h"
#include "control/hidl_control.h"
#include "control/log_capture.h"
#include "control/property_control.h"
#include "support/fakes/fake_app_client.h"
#include "support/fakes/fake_custom_nv.h"
#include "support/fakes/fake_factory_interface.h"
#include "station/pty_station.h"
#include "support/sim_root.h"

namespace {

using ::android::sp;
using AtaEventMsg = fakes::FakeAppClient::AtaEventMsg;
using Clock = std::chrono::steady_clock;

class QuerySerial : public ::testing::Test {
 protected:
  // The answer, once `expect` bytes of it are in.
  std::string receive(size_t expect) { return station.receive(serial_test::kReplyMs, expect); }

  void SetUp() override {
    ASSERT_TRUE(station.ok());
    fi = new fakes::FakeFactoryInterface;
    fi->registerAsService();
    nv = new fakes::FakeCustomNv;
    nv->registerAsService();
    sim_root::writeNode("/sys/class/android_usb/android0/state", "CONFIGURED\n");
    hub = ataFactoryComm::instantiate();
    ASSERT_NE(hub, nullptr);
    // The path has to be set before disableAcm(false) below, so that the hub opens the
    // pseudo-terminal.
    hub->conf->acm_port = station.slavePath();
    // Emptied before the port is enabled, or a success line left by an earlier test would end the
    // wait at once.
    sim_log::clear();
    hub->disableAcm(false);
    // Opening is awaited by polling the log every 10 ms for up to 3 seconds. The loop also ends on
    // timeout, so the assertion behind it is what decides.
    const Clock::time_point end = Clock::now() + std::chrono::seconds(3);
    while (!sim_log::containsPart("Open usb success") && Clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(sim_log::containsPart("Open usb success"));
  }

  void TearDown() override {
    // TearDown also runs when an assertion stops SetUp early, and hub is then still null.
    if (hub != nullptr) hub->disableAcm(true);
  }

  void storeCustomerSn(const std::string& sn) {
    fakes::FakeCustomNv::CUSTOM_PRODUCT_INFO record;
    memset(&record, 0, sizeof(record));
    memcpy(record.customerSn, sn.data(), sn.size());
    memcpy(record.oemPhoneSn, "NEXT-FIELD", 10);
    nv->store(fakes::FakeCustomNv::method::get_product_info, record);
  }

  serial_test::pty_station station;
  sp<fakes::FakeFactoryInterface> fi;
  sp<fakes::FakeCustomNv> nv;
  // Plain pointer from instantiate(). The fixture does not delete it and only closes the port
  // again.
  ataFactoryComm* hub = nullptr;
};

TEST_F(QuerySerial, ProductFieldArrivesAsExactly32BytesWithItsPadding) {
  storeCustomerSn("CSN0123456");
  station.send("AT+QUERY=customersn\r\n");
  std::string expected = "CSN0123456";
  expected.resize(32, '\0');
  EXPECT_EQ(receive(expected.size()), expected);

  storeCustomerSn("");
  station.send("AT+QUERY=customersn\r\n");
  EXPECT_EQ(receive(32), std::string(32, '\0'));
  EXPECT_EQ(station.receive(serial_test::kSilenceMs), "");
}

TEST_F(QuerySerial, AnsweredWordReachesTheStationUnframed) {
  // The reader thread already runs: scripted under the fake's lock.
  fi->setAnswerInt(fakes::FakeFactoryInterface::method::getRomSize, 256);
  station.send("AT+QUERY=rom\r\n");
  EXPECT_EQ(receive(4), "256G");
  EXPECT_EQ(station.receive(serial_test::kSilenceMs), "");
}

TEST_F(QuerySerial, UnansweredWordsFailWithoutAClient) {
  sim_props::clear("ro.product.device");
  for (const char* line : {"AT+QUERY=Dev_Name\r\n", "AT+QUERY=mode\r\n"}) {
    station.send(line);
    EXPECT_EQ(receive(8), "\r\nfail\r\n") << line;
  }
  EXPECT_EQ(station.receive(serial_test::kSilenceMs), "");
}

TEST_F(QuerySerial, UnansweredWordsGoOnToTheClient) {
  // Answers every forwarded message with "from-client" and result 0.
  sp<fakes::FakeAppClient> client = new fakes::FakeAppClient;
  client->reply = [](const AtaEventMsg& msg) {
    AtaEventMsg answer = msg;
    answer.result = 0;
    answer.msg = "from-client";
    return answer;
  };
  ataFactoryComm::registerClient("com.factory.velqari", fakes::remoteOf(client));
  sim_props::clear("ro.product.device");
  const struct {
    const char* line;
    const char* forwarded;
  } cases[] = {
      {"AT+QUERY=Dev_Name\r\n", ""},      // empty answer: the text is now empty
      {"AT+QUERY=mode\r\n", "mode"},      // too few parts: the text as it came
      {"AT+QUERY=NoSuchWord,1\r\n", "NoSuchWord,1"},
  };
  for (const auto& c : cases) {
    station.send(c.line);
    EXPECT_EQ(receive(11), "from-client") << c.line;
  }
  EXPECT_EQ(station.receive(serial_test::kSilenceMs), "");
  std::vector<std::string> expected;
  for (const auto& c : cases) expected.push_back(c.forwarded);
  EXPECT_EQ(client->messages(), expected);
  ataFactoryComm::unregisterClient("com.factory.velqari");
}

}  // namespace
