#pragma once
// A command table for the diag suites: keeps a copy of every message it is
// offered (with the time) and answers it as scripted. RoutedTables files it
// under the router's kinds (and as the customer table, which takes plain AT
// texts) for the life of a test.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "ata/ataFactoryComm.h"
#include "ata/ata_base.h"
#include "control/diag_control.h"
#include "control/log_capture.h"

namespace diag_test {

class RecordingTable : public ata_base {
 public:
  using Clock = std::chrono::steady_clock;
  struct Reply {
    int32_t result;
    std::string msg;
  };

  // Words scripted with script() get their own answer; any other words get
  // answerResult and answerMsg, or, with answerUnscripted false, are not
  // served: the router then offers them to the application client and,
  // with none registered, they stay unanswered (result 1).
  bool dealCmds(ata_msg_t* msg) override {
    std::lock_guard<std::mutex> guard(lock);
    seen.push_back(*msg);
    when.push_back(Clock::now());
    changed.notify_all();
    auto it = replies.find(msg->msg);
    if (it != replies.end()) {
      msg->result = it->second.result;
      msg->msg = it->second.msg;
      return true;
    }
    if (!answerUnscripted) return false;
    msg->result = answerResult;
    msg->msg = answerMsg;
    return true;
  }

  // Script before the calls start.
  void script(const std::string& words, int32_t result, const std::string& answer) {
    replies[words] = Reply{result, answer};
  }

  // Waits until `count` messages were offered.
  bool waitFor(size_t count, std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> guard(lock);
    return changed.wait_for(guard, limit, [&] { return seen.size() >= count; });
  }

  // "<kind> <words>" of every message offered so far.
  std::vector<std::string> offered() {
    std::lock_guard<std::mutex> guard(lock);
    std::vector<std::string> out;
    for (const ata_msg_t& m : seen) out.push_back(m.sub + " " + m.msg);
    return out;
  }

  void clear() {
    std::lock_guard<std::mutex> guard(lock);
    seen.clear();
    when.clear();
  }

  std::mutex lock;
  std::condition_variable changed;
  std::vector<ata_msg_t> seen;
  std::vector<Clock::time_point> when;
  std::map<std::string, Reply> replies;
  int32_t answerResult = 0;
  std::string answerMsg = "answered";
  bool answerUnscripted = true;
};

// Files `table` under "ctrl", "query", "runcase" and as customer table 1;
// puts the hub's own tables back when it goes.
class RoutedTables {
 public:
  RoutedTables(ataFactoryComm* hub, ata_base* table) : hub_(hub) {
    for (const char* sub : {"ctrl", "query", "runcase"}) {
      saved_[sub] = hub_->bottomCmds.count(sub) ? hub_->bottomCmds[sub] : nullptr;
      hub_->bottomCmds[sub] = table;
    }
    savedCustomer_ = hub_->customerCmds.count(1) ? hub_->customerCmds[1] : nullptr;
    hub_->customerCmds[1] = table;
  }
  ~RoutedTables() {
    for (auto& entry : saved_) {
      if (entry.second != nullptr) {
        hub_->bottomCmds[entry.first] = entry.second;
      } else {
        hub_->bottomCmds.erase(entry.first);
      }
    }
    if (savedCustomer_ != nullptr) {
      hub_->customerCmds[1] = savedCustomer_;
    } else {
      hub_->customerCmds.erase(1);
    }
  }
  RoutedTables(const RoutedTables&) = delete;
  RoutedTables& operator=(const RoutedTables&) = delete;

 private:
  ataFactoryComm* hub_;
  std::map<std::string, ata_base*> saved_;
  ata_base* savedCustomer_ = nullptr;
};

// A test whose router answers only the words it scripts, with an empty log
// capture.
class RoutedTest : public ::testing::Test {
 protected:
  RoutedTest() { table.answerUnscripted = false; }
  void SetUp() override { sim_log::clear(); }
  RecordingTable table;
  RoutedTables route{ataFactoryComm::instantiate(), &table};
};

// One request through the diag tables: its reply, or an empty packet (and a
// test failure) when none came.
inline sim_diag::Packet send(const sim_diag::Packet& req) {
  sim_diag::Result r = sim_diag::request(req);
  EXPECT_EQ(sim_diag::Outcome::kReply, r.outcome);
  return r.reply;
}

// A request, the reply it must get, and the "<kind> <words>" it must have
// sent to the router on the way.
struct RoutedCase {
  const char* what;
  sim_diag::Packet req;
  sim_diag::Packet expected;
  std::vector<std::string> offered;
};

inline void expectRouted(RecordingTable& table, const std::vector<RoutedCase>& cases) {
  for (const RoutedCase& c : cases) {
    SCOPED_TRACE(c.what);
    table.clear();
    EXPECT_EQ(c.expected, send(c.req));
    EXPECT_EQ(c.offered, table.offered());
  }
}

}  // namespace diag_test
