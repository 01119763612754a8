#pragma once
// A radio NV service for tests: NV items kept in memory as bytes, with a
// record of the calls it served. install() registers it as "qcrinvopt0";
// lookups, deaths and late appearance are driven through control/hidl_control.h.
#include <hidl/HidlSupport.h>
#include <vendor/qti/hardware/radio/qcriNvOpt/1.0/IqcriNvOpt.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace fake {

constexpr const char* kQcriNvOptDescriptor =
    vendor::qti::hardware::radio::qcriNvOpt::V1_0::IqcriNvOpt::descriptor;
constexpr const char* kQcriNvOptInstance = "qcrinvopt0";

class FakeQcriNvOpt : public vendor::qti::hardware::radio::qcriNvOpt::V1_0::IqcriNvOpt {
 public:
  struct Write {
    int32_t id;
    std::vector<uint8_t> data;
  };

  ::android::hardware::Return<void> readNvItem(int32_t id, readNvItem_cb cb) override;
  ::android::hardware::Return<bool> writeNvItem(
      int32_t id, const ::android::hardware::hidl_vec<uint8_t>& data) override;

  // An item that was never set reads as empty.
  void setItem(int32_t id, std::vector<uint8_t> data);
  std::vector<uint8_t> item(int32_t id);
  bool hasItem(int32_t id);
  // The service answers false to writes (the item keeps its bytes).
  void refuseWrites(bool refuse);

  int readCount();
  std::vector<Write> writes();

 private:
  std::mutex lock_;
  std::map<int32_t, std::vector<uint8_t>> items_;
  std::vector<Write> writes_;
  int reads_ = 0;
  bool refuse_ = false;
};

// A new fake registered as "qcrinvopt0".
::android::sp<FakeQcriNvOpt> installQcriNvOpt();

// Bytes of an item: `size` zero bytes with `text` copied at `at`.
std::vector<uint8_t> nvBytes(size_t size, size_t at = 0, const std::string& text = "");

}  // namespace fake
