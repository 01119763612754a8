/*
 * Serves NV reads and writes from an in-memory map, so bytes seeded by a test or written by a
 * client come back on the next read. One mutex guards the map, the write log, the read counter and
 * the refusal switch. Results are copied out under it, so they stay valid when the items change
 * later.
 */
#include "support/fakes/fake_qcrinvopt.h"

#include <string.h>

namespace fake {

using ::android::sp;
using ::android::hardware::hidl_vec;
using ::android::hardware::Return;
using ::android::hardware::Void;

Return<void> FakeQcriNvOpt::readNvItem(int32_t id, readNvItem_cb cb) {
  std::vector<uint8_t> data;
  {
    std::lock_guard<std::mutex> hold(lock_);
    ++reads_;
    auto found = items_.find(id);
    if (found != items_.end()) data = found->second;
  }
  // Called with the lock released: the callback may use this fake again without deadlocking on the
  // non-recursive mutex.
  cb(hidl_vec<uint8_t>(data));
  return Void();
}

Return<bool> FakeQcriNvOpt::writeNvItem(int32_t id, const hidl_vec<uint8_t>& data) {
  std::lock_guard<std::mutex> hold(lock_);
  // Logged before the refusal check, so writes() lists refused attempts too.
  writes_.push_back({id, std::vector<uint8_t>(data.begin(), data.end())});
  if (refuse_) return false;
  items_[id] = std::vector<uint8_t>(data.begin(), data.end());
  return true;
}

void FakeQcriNvOpt::setItem(int32_t id, std::vector<uint8_t> data) {
  std::lock_guard<std::mutex> hold(lock_);
  items_[id] = std::move(data);
}

// Leaves readCount() alone; hasItem() tells an item stored empty from an absent one.
std::vector<uint8_t> FakeQcriNvOpt::item(int32_t id) {
  std::lock_guard<std::mutex> hold(lock_);
  auto found = items_.find(id);
  return found == items_.end() ? std::vector<uint8_t>() : found->second;
}

bool FakeQcriNvOpt::hasItem(int32_t id) {
  std::lock_guard<std::mutex> hold(lock_);
  return items_.count(id) != 0;
}

void FakeQcriNvOpt::refuseWrites(bool refuse) {
  std::lock_guard<std::mutex> hold(lock_);
  refuse_ = refuse;
}

int FakeQcriNvOpt::readCount() {
  std::lock_guard<std::mutex> hold(lock_);
  return reads_;
}

std::vector<FakeQcriNvOpt::Write> FakeQcriNvOpt::writes() {
  std::lock_guard<std::mutex> hold(lock_);
  return writes_;
}

sp<FakeQcriNvOpt> installQcriNvOpt() {
  sp<FakeQcriNvOpt> service = new FakeQcriNvOpt();
  service->registerAsService(kQcriNvOptInstance);
  return service;
}

std::vector<uint8_t> nvBytes(size_t size, size_t at, const std::string& text) {
  std::vector<uint8_t> bytes(size, 0);
  // Text past the end is cut: size 4, at 2, "abc" gives 0, 0, 'a', 'b'.
  for (size_t i = 0; i < text.size() && at + i < size; ++i) bytes[at + i] = static_cast<uint8_t>(text[i]);
  return bytes;
}

}  // namespace fake
