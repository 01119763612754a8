#pragma once
// Data types of the HIDL runtime stand-in: texts, vectors and fixed arrays as
// they cross an interface, and the death recipient.
#include <stddef.h>
#include <stdint.h>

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

// A text that keeps every byte it is given, NULs included.
class hidl_string {
 public:
  hidl_string() = default;
  hidl_string(const char* text) : mText(text ? text : "") {}
  hidl_string(const char* data, size_t size) : mText(data ? std::string(data, size) : std::string()) {}
  hidl_string(const std::string& text) : mText(text) {}
  hidl_string(std::string&& text) : mText(std::move(text)) {}

  hidl_string& operator=(const char* text) {
    mText = text ? text : "";
    return *this;
  }
  hidl_string& operator=(const std::string& text) {
    mText = text;
    return *this;
  }

  const char* c_str() const { return mText.c_str(); }
  size_t size() const { return mText.size(); }
  bool empty() const { return mText.empty(); }
  void clear() { mText.clear(); }
  // Takes `size` bytes at `data` (copied here; no ownership is taken).
  void setToExternal(const char* data, size_t size) { mText.assign(data ? data : "", data ? size : 0); }

  operator std::string() const { return mText; }

  bool operator==(const hidl_string& o) const { return mText == o.mText; }
  bool operator!=(const hidl_string& o) const { return mText != o.mText; }
  bool operator==(const char* o) const { return o != nullptr && mText == o; }
  bool operator!=(const char* o) const { return !(*this == o); }
  bool operator==(const std::string& o) const { return mText == o; }
  bool operator!=(const std::string& o) const { return mText != o; }
  bool operator<(const hidl_string& o) const { return mText < o.mText; }

 private:
  std::string mText;
};

inline bool operator==(const char* a, const hidl_string& b) { return b == a; }
inline bool operator!=(const char* a, const hidl_string& b) { return b != a; }
inline bool operator==(const std::string& a, const hidl_string& b) { return b == a; }
inline bool operator!=(const std::string& a, const hidl_string& b) { return b != a; }

// A vector of elements that crosses an interface by value.
template <typename T>
class hidl_vec {
 public:
  hidl_vec() = default;
  explicit hidl_vec(size_t size) : mData(size) {}
  hidl_vec(std::initializer_list<T> list) : mData(list) {}
  hidl_vec(const std::vector<T>& v) : mData(v) {}
  hidl_vec(std::vector<T>&& v) : mData(std::move(v)) {}
  template <typename It>
  hidl_vec(It first, It last) : mData(first, last) {}

  hidl_vec& operator=(const std::vector<T>& v) {
    mData = v;
    return *this;
  }

  // Takes `size` elements at `data` (copied here; `shouldOwn` is not needed).
  void setToExternal(T* data, size_t size, bool shouldOwn = false) {
    (void)shouldOwn;
    if (data == nullptr) size = 0;
    mData.assign(data, data + size);
  }

  size_t size() const { return mData.size(); }
  void resize(size_t size) { mData.resize(size); }
  T* data() { return mData.data(); }
  const T* data() const { return mData.data(); }
  T& operator[](size_t i) { return mData[i]; }
  const T& operator[](size_t i) const { return mData[i]; }
  typename std::vector<T>::iterator begin() { return mData.begin(); }
  typename std::vector<T>::iterator end() { return mData.end(); }
  typename std::vector<T>::const_iterator begin() const { return mData.begin(); }
  typename std::vector<T>::const_iterator end() const { return mData.end(); }

  operator std::vector<T>() const { return mData; }

  bool operator==(const hidl_vec& o) const { return mData == o.mData; }
  bool operator!=(const hidl_vec& o) const { return mData != o.mData; }

 private:
  std::vector<T> mData;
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
