// Query lines from a station over a pseudo-terminal through the hub's serial
// reader: product fields arrive as their whole 32 bytes, and words the table
// does not answer reach the application client.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <interfaces/factoryAta/1.0/IAtaMsgEvent.h>

#include "ata/ataFactoryComm.h"
#include "conf/interfaceConf.h"
#include "control/hidl_control.h"
#include "control/log_capture.h"
#include "control/property_control.h"
#include "support/fakes/fake_custom_nv.h"
#include "support/fakes/fake_factory_interface.h"
#include "support/sim_root.h"

namespace {

using ::android::sp;
using ::android::hardware::Return;
using ::android::hardware::Void;
using ::interfaces::factoryAta::V1_0::AtaEventMsg;
using ::interfaces::factoryAta::V1_0::IAtaMsgEvent;
using Clock = std::chrono::steady_clock;

// The station's end of a pseudo-terminal; the reader opens the other end.
class Station {
 public:
  Station() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128];
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
        ptsname_r(master, name, sizeof(name)) != 0) {
      return;
    }
    path = name;
    // Held open so the pair stays up while the reader opens and closes it.
    slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    struct termios tio;
    if (slave >= 0 && tcgetattr(slave, &tio) == 0) {
      cfmakeraw(&tio);
      tcsetattr(slave, TCSANOW, &tio);
    }
  }
  ~Station() {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }

  void send(const std::string& line) {
    size_t done = 0;
    while (done < line.size()) {
      const ssize_t n = write(master, line.data() + done, line.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }

  // What arrives until `quietMs` pass without a byte, or `totalMs` in all.
  std::string receive(int totalMs, int quietMs = 400) {
    std::string got;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(totalMs);
    while (Clock::now() < end) {
      const int wait = got.empty() ? totalMs : quietMs;
      struct pollfd p = {master, POLLIN, 0};
      const int n = poll(&p, 1, wait);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      char buf[512];
      const ssize_t r = read(master, buf, sizeof(buf));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      got.append(buf, static_cast<size_t>(r));
    }
    return got;
  }

  int master = -1;
  int slave = -1;
  std::string path;
};

// Answers every forwarded message with `reply` and result 0.
class Client : public IAtaMsgEvent {
 public:
  Return<void> onMsg(const AtaEventMsg& msg, onMsg_cb cb) override {
    {
      std::lock_guard<std::mutex> hold(lock);
      seen.push_back(msg.msg);
    }
    AtaEventMsg answer = msg;
    answer.result = 0;
    answer.msg = "from-client";
    cb(answer);
    return Void();
  }
  std::vector<std::string> messages() {
    std::lock_guard<std::mutex> hold(lock);
    return seen;
  }

 private:
  std::mutex lock;
  std::vector<std::string> seen;
};

class QuerySerial : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(station.slave, 0);
    fi = new fakes::FakeFactoryInterface;
    fi->registerAsService();
    nv = new fakes::FakeCustomNv;
    nv->registerAsService();
    sim_root::writeNode("/sys/class/android_usb/android0/state", "CONFIGURED\n");
    hub = ataFactoryComm::instantiate();
    ASSERT_NE(hub, nullptr);
    hub->conf->acm_port = station.path;
    sim_log::clear();
    hub->disableAcm(false);
    const Clock::time_point end = Clock::now() + std::chrono::seconds(3);
    while (!sim_log::containsPart("Open usb success") && Clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(sim_log::containsPart("Open usb success"));
  }

  void TearDown() override {
    if (hub != nullptr) hub->disableAcm(true);
  }

  void storeCustomerSn(const std::string& sn) {
    fakes::FakeCustomNv::CUSTOM_PRODUCT_INFO record;
    memset(&record, 0, sizeof(record));
    memcpy(record.customerSn, sn.data(), sn.size());
    memcpy(record.oemPhoneSn, "NEXT-FIELD", 10);
    nv->store(3, record);
  }

  Station station;
  sp<fakes::FakeFactoryInterface> fi;
  sp<fakes::FakeCustomNv> nv;
  ataFactoryComm* hub = nullptr;
};

TEST_F(QuerySerial, ProductFieldArrivesAsExactly32BytesWithItsPadding) {
  storeCustomerSn("CSN0123456");
  station.send("AT+QUERY=customersn\r\n");
  std::string expected = "CSN0123456";
  expected.resize(32, '\0');
  EXPECT_EQ(station.receive(3000), expected);

  storeCustomerSn("");
  station.send("AT+QUERY=customersn\r\n");
  EXPECT_EQ(station.receive(3000), std::string(32, '\0'));
}

TEST_F(QuerySerial, AnsweredWordReachesTheStationUnframed) {
  fi->answer(82).i = 256;
  station.send("AT+QUERY=rom\r\n");
  EXPECT_EQ(station.receive(3000), "256G");
}

TEST_F(QuerySerial, UnansweredWordsFailWithoutAClient) {
  sim_props::clear("ro.product.device");
  for (const char* line : {"AT+QUERY=Dev_Name\r\n", "AT+QUERY=mode\r\n"}) {
    station.send(line);
    EXPECT_EQ(station.receive(3000), "\r\nfail\r\n") << line;
  }
}

TEST_F(QuerySerial, UnansweredWordsGoOnToTheClient) {
  sp<Client> client = new Client;
  ataFactoryComm::registerClient("com.factory.velqari", sim_hidl::remote<IAtaMsgEvent>(client));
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
    EXPECT_EQ(station.receive(3000), "from-client") << c.line;
  }
  std::vector<std::string> expected;
  for (const auto& c : cases) expected.push_back(c.forwarded);
  EXPECT_EQ(client->messages(), expected);
  ataFactoryComm::unregisterClient("com.factory.velqari");
}

}  // namespace
