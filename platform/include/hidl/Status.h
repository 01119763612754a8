#pragma once
// Call status of the HIDL runtime. Every interface call returns Return<T>:
// the value, or a transport failure (dead service, failed transaction).
// As on the device, a failed Return that nobody checked with isOk() aborts
// the process when it is destroyed, and reading the value of a failed
// Return aborts too: callers must check before they use a result.
#include <stdint.h>

#include <string>
#include <utility>

#include <utils/Errors.h>

namespace android {
namespace hardware {

class Status {
 public:
  enum Exception : int32_t {
    EX_NONE = 0,
    EX_SECURITY = -1,
    EX_BAD_PARCELABLE = -2,
    EX_ILLEGAL_ARGUMENT = -3,
    EX_NULL_POINTER = -4,
    EX_ILLEGAL_STATE = -5,
    EX_NETWORK_MAIN_THREAD = -6,
    EX_UNSUPPORTED_OPERATION = -7,
    EX_HAS_REPLY_HEADER = -128,
    EX_TRANSACTION_FAILED = -129,
  };

  Status() = default;
  static Status ok() { return Status(); }
  static Status fromExceptionCode(int32_t exceptionCode, const char* message = nullptr);
  // A transport error (DEAD_OBJECT, FAILED_TRANSACTION, ...); OK gives ok().
  static Status fromStatusT(status_t status);

  bool isOk() const { return mException == EX_NONE; }
  int32_t exceptionCode() const { return mException; }
  const std::string& exceptionMessage() const { return mMessage; }
  status_t transactionError() const {
    return mException == EX_TRANSACTION_FAILED ? mErrorCode : OK;
  }
  std::string description() const;

 private:
  int32_t mException = EX_NONE;
  status_t mErrorCode = OK;
  std::string mMessage;
};

namespace details {

void hidl_abort(const char* what, const std::string& description);

class return_status {
 public:
  return_status() = default;
  explicit return_status(const Status& status) : mStatus(status) {}
  return_status(const return_status&) = delete;
  return_status& operator=(const return_status&) = delete;
  return_status(return_status&& other) noexcept : mStatus(std::move(other.mStatus)) {
    mChecked = other.mChecked;
    other.mChecked = true;
  }
  return_status& operator=(return_status&& other) noexcept {
    checkedOrAbort();
    mStatus = std::move(other.mStatus);
    mChecked = other.mChecked;
    other.mChecked = true;
    return *this;
  }
  ~return_status() { checkedOrAbort(); }

  bool isOk() const {
    mChecked = true;
    return mStatus.isOk();
  }
  bool isOkUnchecked() const { return mStatus.isOk(); }
  bool isDeadObject() const {
    mChecked = true;
    return mStatus.transactionError() == DEAD_OBJECT;
  }
  std::string description() const {
    mChecked = true;
    return mStatus.description();
  }
  void assertOk() const {
    mChecked = true;
    if (!mStatus.isOk()) hidl_abort("Attempted to retrieve value from failed HIDL call", mStatus.description());
  }

 private:
  void checkedOrAbort() const {
    if (!mChecked && !mStatus.isOk()) hidl_abort("Failed HIDL return status not checked", mStatus.description());
  }

  Status mStatus;
  mutable bool mChecked = false;
};

}  // namespace details

template <typename T>
class Return : public details::return_status {
 public:
  Return(T value) : details::return_status(), mVal(std::move(value)) {}
  Return(const Status& status) : details::return_status(status), mVal{} {}
  Return(Return&& other) = default;
  Return& operator=(Return&& other) = default;

  T withDefault(T defaultValue) const { return isOk() ? mVal : defaultValue; }
  operator T() const {
    assertOk();
    return mVal;
  }

 private:
  T mVal;
};

template <>
class Return<void> : public details::return_status {
 public:
  Return() : details::return_status() {}
  Return(const Status& status) : details::return_status(status) {}
  Return(Return&& other) = default;
  Return& operator=(Return&& other) = default;
};

inline Return<void> Void() { return Return<void>(); }

}  // namespace hardware
}  // namespace android
