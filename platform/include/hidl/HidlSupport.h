#pragma once
// Data types of the HIDL runtime stand-in: texts, vectors and fixed arrays as
// they cross an interface, and the death recipient.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include <hidl/Status.h>
#include <utils/RefBase.h>
#include <utils/StrongPointer.h>

namespace android {
namespace hidl {
namespace base {
namespace V1_0 {
struct IBase;
}  // namespace V1_0
}  // namespace base
}  // namespace hidl

namespace hardware {

[[noreturn]] void hidl_size_abort(size_t size);

// A text that keeps every byte it is given, NULs included. Laid out as on
// the device (buffer, 32-bit size, ownership flag: 16 bytes), so records
// that carry texts keep their interface layout; an all-zero hidl_string is
// a valid empty text.
class hidl_string {
 public:
  hidl_string() : mBuffer(nullptr), mSize(0), mOwnsBuffer(false) {}
  hidl_string(const char* text) : hidl_string() {
    if (text != nullptr) copyFrom(text, strlen(text));
  }
  hidl_string(const char* data, size_t size) : hidl_string() {
    if (data != nullptr) copyFrom(data, size);
  }
  hidl_string(const std::string& text) : hidl_string() { copyFrom(text.data(), text.size()); }
  hidl_string(const hidl_string& other) : hidl_string() { copyFrom(other.data(), other.mSize); }
  hidl_string(hidl_string&& other) noexcept : hidl_string() { moveFrom(other); }
  ~hidl_string() { release(); }

  hidl_string& operator=(const hidl_string& other) {
    if (this != &other) {
      hidl_string copy(other);
      release();
      moveFrom(copy);
    }
    return *this;
  }
  hidl_string& operator=(hidl_string&& other) noexcept {
    if (this != &other) {
      release();
      moveFrom(other);
    }
    return *this;
  }
  hidl_string& operator=(const char* text) { return *this = hidl_string(text); }
  hidl_string& operator=(const std::string& text) { return *this = hidl_string(text); }

  const char* c_str() const { return mBuffer != nullptr ? mBuffer : ""; }
  size_t size() const { return mSize; }
  bool empty() const { return mSize == 0; }
  void clear() { release(); }
  // Refers to `size` bytes at `data` without copying; the caller keeps them
  // alive and NUL-terminated at data[size] for as long as this text is used.
  void setToExternal(const char* data, size_t size) {
    if (size > UINT32_MAX) hidl_size_abort(size);
    release();
    mBuffer = const_cast<char*>(data);
    mSize = data != nullptr ? static_cast<uint32_t>(size) : 0;
    mOwnsBuffer = false;
  }

  operator std::string() const { return std::string(c_str(), mSize); }

  bool operator==(const hidl_string& o) const {
    return mSize == o.mSize && (mSize == 0 || memcmp(mBuffer, o.mBuffer, mSize) == 0);
  }
  bool operator!=(const hidl_string& o) const { return !(*this == o); }
  bool operator==(const char* o) const { return o != nullptr && *this == hidl_string(o); }
  bool operator!=(const char* o) const { return !(*this == o); }
  bool operator==(const std::string& o) const { return static_cast<std::string>(*this) == o; }
  bool operator!=(const std::string& o) const { return !(*this == o); }
  bool operator<(const hidl_string& o) const {
    return static_cast<std::string>(*this) < static_cast<std::string>(o);
  }

 private:
  const char* data() const { return mBuffer; }
  void copyFrom(const char* data, size_t size) {
    if (size > UINT32_MAX) hidl_size_abort(size);
    if (size == 0) return;
    char* buffer = new char[size + 1];
    memcpy(buffer, data, size);
    buffer[size] = '\0';
    mBuffer = buffer;
    mSize = static_cast<uint32_t>(size);
    mOwnsBuffer = true;
  }
  void moveFrom(hidl_string& other) {
    mBuffer = other.mBuffer;
    mSize = other.mSize;
    mOwnsBuffer = other.mOwnsBuffer;
    other.mBuffer = nullptr;
    other.mSize = 0;
    other.mOwnsBuffer = false;
  }
  void release() {
    if (mOwnsBuffer) delete[] mBuffer;
    mBuffer = nullptr;
    mSize = 0;
    mOwnsBuffer = false;
  }

  char* mBuffer;
  uint32_t mSize;
  bool mOwnsBuffer;
};
static_assert(sizeof(hidl_string) == 16, "hidl_string keeps the device layout");

inline bool operator==(const char* a, const hidl_string& b) { return b == a; }
inline bool operator!=(const char* a, const hidl_string& b) { return b != a; }
inline bool operator==(const std::string& a, const hidl_string& b) { return b == a; }
inline bool operator!=(const std::string& a, const hidl_string& b) { return b != a; }

// A vector of elements that crosses an interface by value. Laid out as on
// the device (buffer, 32-bit size, ownership flag: 16 bytes); an all-zero
// hidl_vec is a valid empty vector.
template <typename T>
class hidl_vec {
 public:
  hidl_vec() : mBuffer(nullptr), mSize(0), mOwnsBuffer(true) {}
  explicit hidl_vec(size_t size) : hidl_vec() { resize(size); }
  hidl_vec(std::initializer_list<T> list) : hidl_vec() { copyFrom(list.begin(), list.size()); }
  hidl_vec(const std::vector<T>& v) : hidl_vec() { copyFrom(v.data(), v.size()); }
  template <typename It>
  hidl_vec(It first, It last) : hidl_vec() {
    std::vector<T> v(first, last);
    copyFrom(v.data(), v.size());
  }
  hidl_vec(const hidl_vec& other) : hidl_vec() { copyFrom(other.mBuffer, other.mSize); }
  hidl_vec(hidl_vec&& other) noexcept : hidl_vec() { moveFrom(other); }
  ~hidl_vec() { release(); }

  hidl_vec& operator=(const hidl_vec& other) {
    if (this != &other) {
      hidl_vec copy(other);
      release();
      moveFrom(copy);
    }
    return *this;
  }
  hidl_vec& operator=(hidl_vec&& other) noexcept {
    if (this != &other) {
      release();
      moveFrom(other);
    }
    return *this;
  }
  hidl_vec& operator=(const std::vector<T>& v) { return *this = hidl_vec(v); }

  // Refers to `size` elements at `data` without copying, unless shouldOwn
  // hands over a buffer made with new[]; otherwise the caller keeps the
  // elements alive for as long as this vector is used.
  void setToExternal(T* data, size_t size, bool shouldOwn = false) {
    if (size > UINT32_MAX) hidl_size_abort(size);
    release();
    mBuffer = data;
    mSize = data != nullptr ? static_cast<uint32_t>(size) : 0;
    mOwnsBuffer = shouldOwn;
  }

  size_t size() const { return mSize; }
  void resize(size_t size) {
    if (size > UINT32_MAX) hidl_size_abort(size);
    T* buffer = size > 0 ? new T[size]() : nullptr;
    size_t keep = size < mSize ? size : mSize;
    for (size_t i = 0; i < keep; ++i) buffer[i] = mBuffer[i];
    release();
    mBuffer = buffer;
    mSize = static_cast<uint32_t>(size);
    mOwnsBuffer = true;
  }
  T* data() { return mBuffer; }
  const T* data() const { return mBuffer; }
  T& operator[](size_t i) { return mBuffer[i]; }
  const T& operator[](size_t i) const { return mBuffer[i]; }
  T* begin() { return mBuffer; }
  T* end() { return mBuffer + mSize; }
  const T* begin() const { return mBuffer; }
  const T* end() const { return mBuffer + mSize; }

  operator std::vector<T>() const { return std::vector<T>(begin(), end()); }

  bool operator==(const hidl_vec& o) const {
    if (mSize != o.mSize) return false;
    for (size_t i = 0; i < mSize; ++i) {
      if (!(mBuffer[i] == o.mBuffer[i])) return false;
    }
    return true;
  }
  bool operator!=(const hidl_vec& o) const { return !(*this == o); }

 private:
  void copyFrom(const T* data, size_t size) {
    if (size > UINT32_MAX) hidl_size_abort(size);
    if (size == 0) return;
    mBuffer = new T[size];
    for (size_t i = 0; i < size; ++i) mBuffer[i] = data[i];
    mSize = static_cast<uint32_t>(size);
    mOwnsBuffer = true;
  }
  void moveFrom(hidl_vec& other) {
    mBuffer = other.mBuffer;
    mSize = other.mSize;
    mOwnsBuffer = other.mOwnsBuffer;
    other.mBuffer = nullptr;
    other.mSize = 0;
    other.mOwnsBuffer = true;
  }
  void release() {
    if (mOwnsBuffer) delete[] mBuffer;
    mBuffer = nullptr;
    mSize = 0;
    mOwnsBuffer = true;
  }

  T* mBuffer;
  uint32_t mSize;
  bool mOwnsBuffer;
};

// A fixed array of N elements.
template <typename T, size_t N>
class hidl_array {
 public:
  hidl_array() : mBuffer() {}
  explicit hidl_array(const T* source) { std::copy(source, source + N, mBuffer); }

  T& operator[](size_t i) { return mBuffer[i]; }
  const T& operator[](size_t i) const { return mBuffer[i]; }
  T* data() { return mBuffer; }
  const T* data() const { return mBuffer; }
  static constexpr size_t size() { return N; }

  bool operator==(const hidl_array& o) const { return std::equal(mBuffer, mBuffer + N, o.mBuffer); }
  bool operator!=(const hidl_array& o) const { return !(*this == o); }

 private:
  T mBuffer[N];
};

// Told when a service or callback object it was linked to has died. Links
// hold the recipient weakly: the linking side keeps it alive.
struct hidl_death_recipient : virtual public RefBase {
  virtual void serviceDied(uint64_t cookie,
                           const ::android::wp<::android::hidl::base::V1_0::IBase>& who) = 0;
  virtual ~hidl_death_recipient() {}
};

}  // namespace hardware
}  // namespace android
