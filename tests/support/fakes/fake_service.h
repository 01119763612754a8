#pragma once
// Shared machinery of the fake services: every call is recorded with its
// position in the interface's method list, its name and its arguments as
// texts; every position has a scripted answer.
//
//   sp<FakeFactoryInterface> fake = new FakeFactoryInterface;
//   fake->registerAsService();                   // the library finds it
//   using P = FakeFactoryInterface::method;      // positions by name
//   fake->answer(P::get_SN) = {.texts = {"SN1"}, .ok = false};
//   fake->answer(P::get_cpuid).callBack = false; // never calls back
//   fake->failNextCalls();                       // the next call fails in transport
//   fake->die();                                 // death: recipients are told
//   fake->calls()                                // {position, name, args}
#include <stdint.h>
#include <string.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include <android/hardware/light/2.0/types.h>
#include <android/hidl/base/1.0/IBase.h>
#include <hidl/HidlSupport.h>
#include <interfaces/factoryInterface/1.0/types.h>

#include "control/hidl_control.h"

namespace fakes {

using ::android::hardware::hidl_array;
using ::android::hardware::hidl_string;
using ::android::hardware::hidl_vec;
using ::android::hardware::Return;

struct Call {
  int position;
  std::string name;
  std::vector<std::string> args;
};

// What the fake does at one position. Defaults: answers true / 0, calls
// back with ok = true, empty texts and bytes.
struct Answer {
  bool b = true;                    // Return<bool>
  int32_t i = 0;                    // Return<int32_t>
  std::vector<std::string> texts;   // text callbacks, in callback order
  bool ok = true;                   // the ok flag of a callback
  std::vector<uint8_t> bytes;       // byte-vector and record callbacks
  std::vector<int32_t> values;      // callbacks with a vector of enum values
  bool callBack = true;             // false: the call returns without calling back
  std::function<void()> during;     // runs inside the call, before the answer
};

// Argument texts: numbers and enum values in decimal, bool "true"/"false",
// texts as their bytes, byte vectors as "1,2,3", calibration flags as 16
// '0'/'1', a light state as "color=FFFFFFFF flash=0 on=0 off=0 brightness=0",
// other records as their raw bytes. A status answered by an enum is the
// answer's `i`.
std::string argText(int32_t v);
std::string argText(uint8_t v);
std::string argText(bool v);
std::string argText(const hidl_string& v);
std::string argText(const hidl_vec<uint8_t>& v);
std::string argText(const ::interfaces::factoryInterface::V1_0::QEN_CALI_FLAG& v);
std::string argText(const ::android::hardware::light::V2_0::LightState& v);
template <typename E>
typename std::enable_if<std::is_enum<E>::value, std::string>::type argText(E v) {
  return std::to_string(static_cast<long long>(v));
}
template <typename R>
typename std::enable_if<std::is_trivially_copyable<R>::value && std::is_class<R>::value,
                        std::string>::type
argText(const R& record) {
  return std::string(reinterpret_cast<const char*>(&record), sizeof(record));
}

class Recorder {
 public:
  virtual ~Recorder() = default;

  std::vector<Call> calls() const;
  std::vector<Call> callsAt(int position) const;
  void clearCalls();
  // The scripted answer of a position (a default one until set). Script
  // before the calls start: the reference is not guarded.
  Answer& answer(int position);
  // Replace the scripted bytes or number of a position; safe while calls run.
  void setAnswerBytes(int position, const std::vector<uint8_t>& bytes);
  void setAnswerInt(int position, int32_t value);
  std::vector<uint8_t> answerBytes(int position) const;

 protected:
  // Records one call and answers it from the script.
  template <typename Ret, typename... A>
  Ret handle(int position, const char* name, std::tuple<A&...> args);

  // A call that carried a byte vector or a record and was answered true.
  virtual void storedBytes(int /*position*/, const std::vector<uint8_t>& /*bytes*/) {}

  mutable std::mutex mLock;

 private:
  std::vector<Call> mCalls;
  std::map<int, Answer> mAnswers;
};

namespace detail {

inline std::string text(const Answer& a, size_t i) { return i < a.texts.size() ? a.texts[i] : ""; }

template <typename T>
void addArg(std::vector<std::string>& out, const T& v) {
  out.push_back(argText(v));
}
template <typename... S>
void addArg(std::vector<std::string>&, const std::function<S...>&) {}

template <typename T>
typename std::enable_if<!(std::is_trivially_copyable<T>::value && std::is_class<T>::value)>::type
bytesOf(const T&, std::vector<uint8_t>&, bool&) {}
inline void bytesOf(const hidl_vec<uint8_t>& v, std::vector<uint8_t>& out, bool& found) {
  out = std::vector<uint8_t>(v);
  found = true;
}
template <typename R>
typename std::enable_if<std::is_trivially_copyable<R>::value && std::is_class<R>::value>::type
bytesOf(const R& record, std::vector<uint8_t>& out, bool& found) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&record);
  out.assign(p, p + sizeof(record));
  found = true;
}

template <typename T>
void replyTo(const Answer&, const T&) {}
inline void replyTo(const Answer& a, const std::function<void(const hidl_string&)>& cb) {
  cb(hidl_string(text(a, 0)));
}
inline void replyTo(const Answer& a, const std::function<void(const hidl_string&, bool)>& cb) {
  cb(hidl_string(text(a, 0)), a.ok);
}
inline void replyTo(const Answer& a,
                    const std::function<void(const hidl_string&, const hidl_string&,
                                             const hidl_string&, const hidl_string&)>& cb) {
  cb(hidl_string(text(a, 0)), hidl_string(text(a, 1)), hidl_string(text(a, 2)),
     hidl_string(text(a, 3)));
}
inline void replyTo(const Answer& a,
                    const std::function<void(const hidl_array<hidl_string, 4>&, bool)>& cb) {
  hidl_array<hidl_string, 4> values;
  for (size_t i = 0; i < 4; ++i) values[i] = text(a, i);
  cb(values, a.ok);
}
inline void replyTo(const Answer& a, const std::function<void(const hidl_vec<uint8_t>&)>& cb) {
  cb(hidl_vec<uint8_t>(a.bytes));
}
inline void replyTo(const Answer& a, const std::function<void(bool, const hidl_vec<uint8_t>&)>& cb) {
  cb(a.ok, hidl_vec<uint8_t>(a.bytes));
}
template <typename E>
typename std::enable_if<std::is_enum<E>::value>::type replyTo(
    const Answer& a, const std::function<void(const hidl_vec<E>&)>& cb) {
  std::vector<E> values;
  for (int32_t v : a.values) values.push_back(static_cast<E>(v));
  cb(hidl_vec<E>(values));
}
// A whole record: the answer's bytes, zero-padded to the record's size.
template <typename R>
typename std::enable_if<std::is_trivially_copyable<R>::value && std::is_class<R>::value>::type
replyTo(const Answer& a, const std::function<void(const R&)>& cb) {
  R record;
  memset(&record, 0, sizeof(record));
  if (!a.bytes.empty()) {
    memcpy(&record, a.bytes.data(), a.bytes.size() < sizeof(record) ? a.bytes.size() : sizeof(record));
  }
  cb(record);
}

template <typename Ret, typename = void>
struct Result;
template <typename E>
struct Result<Return<E>, typename std::enable_if<std::is_enum<E>::value>::type> {
  static Return<E> of(const Answer& a) { return static_cast<E>(a.i); }
};
template <>
struct Result<Return<void>> {
  static Return<void> of(const Answer&) { return ::android::hardware::Void(); }
};
template <>
struct Result<Return<bool>> {
  static Return<bool> of(const Answer& a) { return a.b; }
};
template <>
struct Result<Return<int32_t>> {
  static Return<int32_t> of(const Answer& a) { return a.i; }
};

}  // namespace detail

template <typename Ret, typename... A>
Ret Recorder::handle(int position, const char* name, std::tuple<A&...> args) {
  Call call{position, name, {}};
  std::vector<uint8_t> bytes;
  bool hasBytes = false;
  std::apply([&](auto&... a) { (detail::addArg(call.args, a), ...); }, args);
  std::apply([&](auto&... a) { (detail::bytesOf(a, bytes, hasBytes), ...); }, args);
  Answer answer;
  {
    std::lock_guard<std::mutex> guard(mLock);
    mCalls.push_back(call);
    answer = mAnswers[position];
  }
  if (answer.during) answer.during();
  if (hasBytes && answer.b) storedBytes(position, bytes);
  if (answer.callBack) {
    std::apply([&](auto&... a) { (detail::replyTo(answer, a), ...); }, args);
  }
  return detail::Result<Ret>::of(answer);
}

}  // namespace fakes

// One overriding method per row of an interface's method list.
#define FAKE_SERVICE_METHOD(pos, ret, name, params, args) \
  ret name params override { return handle<ret>(pos, #name, std::forward_as_tuple args); }

// The position of each method, named after it: FakeLight::method::setLight.
#define FAKE_SERVICE_POSITION(pos, ret, name, params, args) name = pos,
#define FAKE_SERVICE_POSITIONS(METHODS)            \
  struct method {                                  \
    enum : int { METHODS(FAKE_SERVICE_POSITION) }; \
  };

// The controls every fake service offers on top of its interface.
#define FAKE_SERVICE_CONTROLS                                                           \
  void failNextCalls(int count = 1) { sim_hidl::failNextCalls(this, count); }           \
  void die(bool wait = true) { sim_hidl::kill(this, wait); }
