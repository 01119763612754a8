// Call status of the HIDL runtime stand-in.
#include <hidl/Status.h>
#include <log/log.h>

#include <stdlib.h>

namespace android {
namespace hardware {

namespace {

const char* exceptionName(int32_t code) {
  switch (code) {
    case Status::EX_NONE: return "EX_NONE";
    case Status::EX_SECURITY: return "EX_SECURITY";
    case Status::EX_BAD_PARCELABLE: return "EX_BAD_PARCELABLE";
    case Status::EX_ILLEGAL_ARGUMENT: return "EX_ILLEGAL_ARGUMENT";
    case Status::EX_NULL_POINTER: return "EX_NULL_POINTER";
    case Status::EX_ILLEGAL_STATE: return "EX_ILLEGAL_STATE";
    case Status::EX_NETWORK_MAIN_THREAD: return "EX_NETWORK_MAIN_THREAD";
    case Status::EX_UNSUPPORTED_OPERATION: return "EX_UNSUPPORTED_OPERATION";
    case Status::EX_HAS_REPLY_HEADER: return "EX_HAS_REPLY_HEADER";
    case Status::EX_TRANSACTION_FAILED: return "EX_TRANSACTION_FAILED";
  }
  return "EX_UNKNOWN";
}

// Status codes outside this list all read as "error", so description() does not show their number.
const char* errorName(status_t error) {
  switch (error) {
    case OK: return "OK";
    case DEAD_OBJECT: return "DEAD_OBJECT";
    case FAILED_TRANSACTION: return "FAILED_TRANSACTION";
    case UNKNOWN_ERROR: return "UNKNOWN_ERROR";
    case BAD_VALUE: return "BAD_VALUE";
    case NO_MEMORY: return "NO_MEMORY";
    case TIMED_OUT: return "TIMED_OUT";
  }
  return "error";
}

}  // namespace

// A transaction failure also needs an error code for description() to print, and since the caller
// passes none, UNKNOWN_ERROR is filled in. A null message leaves the text as constructed.
Status Status::fromExceptionCode(int32_t exceptionCode, const char* message) {
  Status s;
  s.mException = exceptionCode;
  if (exceptionCode == EX_TRANSACTION_FAILED) s.mErrorCode = UNKNOWN_ERROR;
  if (message != nullptr) s.mMessage = message;
  return s;
}

// OK comes back as a freshly constructed status. Other codes are wrapped as EX_TRANSACTION_FAILED
// with the code kept, which is the one exception for which description() names an error.
Status Status::fromStatusT(status_t status) {
  Status s;
  if (status == OK) return s;
  s.mException = EX_TRANSACTION_FAILED;
  s.mErrorCode = status;
  return s;
}

// A transaction failure puts its error name before the message, with ": " between them only if
// there is a message. fromExceptionCode(EX_TRANSACTION_FAILED, "x") reads
// Status(EX_TRANSACTION_FAILED): 'UNKNOWN_ERROR: x'.
std::string Status::description() const {
  if (mException == EX_NONE) return "No error";
  std::string text = "Status(";
  text += exceptionName(mException);
  text += "): '";
  if (mException == EX_TRANSACTION_FAILED) {
    text += errorName(mErrorCode);
    if (!mMessage.empty()) text += ": ";
  }
  text += mMessage;
  text += "'";
  return text;
}

namespace details {

// Does not return: the reason is logged first because abort() ends the process without giving any.
void hidl_abort(const char* what, const std::string& description) {
  __android_log_print(ANDROID_LOG_FATAL, "HidlStatus", "%s: %s", what, description.c_str());
  abort();
}

}  // namespace details
}  // namespace hardware
}  // namespace android

namespace android {
namespace hardware {

void hidl_size_abort(size_t size) {
  __android_log_print(ANDROID_LOG_FATAL, "HidlSupport", "size %zu does not fit an interface buffer",
                      size);
  abort();
}

}  // namespace hardware
}  // namespace android
