#pragma once
// The simulated phone's radio NV service: NV items kept as bytes in a text
// file of the phone's tree, one item per line ("<id>: <hex bytes>"), read
// on every call and rewritten whole on every write, so a test or a person
// can look at and edit the items while the simulator runs.
#include <hidl/HidlSupport.h>
#include <vendor/qti/hardware/radio/qcriNvOpt/1.0/IqcriNvOpt.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace sim_services {

constexpr const char* kQcriNvOptItemFile = "/data/vendor/radio/qcrinvopt_items";
constexpr const char* kQcriNvOptInstance = "qcrinvopt0";

class QcriNvOptService : public vendor::qti::hardware::radio::qcriNvOpt::V1_0::IqcriNvOpt {
 public:
  explicit QcriNvOptService(std::string path = kQcriNvOptItemFile);

  ::android::hardware::Return<void> readNvItem(int32_t id, readNvItem_cb cb) override;
  ::android::hardware::Return<bool> writeNvItem(
      int32_t id, const ::android::hardware::hidl_vec<uint8_t>& data) override;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::mutex lock_;  // one read or rewrite of the file at a time
};

// The item file's text form. Lines that do not parse are skipped.
std::map<int32_t, std::vector<uint8_t>> parseNvItems(const std::string& text);
std::string formatNvItems(const std::map<int32_t, std::vector<uint8_t>>& items);

// Registers the service under "qcrinvopt0"; factory-sim calls this once at
// start. The returned object stays registered for the life of the process.
::android::sp<QcriNvOptService> registerQcriNvOptService(std::string path = kQcriNvOptItemFile);

}  // namespace sim_services
