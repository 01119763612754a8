#pragma once
// A command table for the diag suites: keeps a copy of every message it is
// offered and answers it as scripted. RoutedTables files it under the
// router's kinds (and as the customer table, which takes plain AT texts)
// for the life of a test.
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "ata/ataFactoryComm.h"
#include "ata/ata_base.h"

namespace diag_test {

class RecordingTable : public ata_base {
 public:
  using Clock = std::chrono::steady_clock;

  bool dealCmds(ata_msg_t* msg) override {
    std::lock_guard<std::mutex> guard(lock);
    seen.push_back(*msg);
    when.push_back(Clock::now());
    msg->result = answerResult;
    msg->msg = answerMsg;
    changed.notify_all();
    return true;
  }

  // Waits until `count` messages were offered.
  bool waitFor(size_t count, std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> guard(lock);
    return changed.wait_for(guard, limit, [&] { return seen.size() >= count; });
  }

  std::mutex lock;
  std::condition_variable changed;
  std::vector<ata_msg_t> seen;
  std::vector<Clock::time_point> when;
  int32_t answerResult = 0;
  std::string answerMsg = "answered";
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

 private:
  ataFactoryComm* hub_;
  std::map<std::string, ata_base*> saved_;
  ata_base* savedCustomer_ = nullptr;
};

}  // namespace diag_test
