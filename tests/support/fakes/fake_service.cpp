// Recording and argument texts of the fake services.
#include "support/fakes/fake_service.h"

#include <stdio.h>

namespace fakes {

std::string argText(int32_t v) { return std::to_string(v); }
std::string argText(uint8_t v) { return std::to_string(v); }
std::string argText(bool v) { return v ? "true" : "false"; }
std::string argText(const hidl_string& v) { return v; }

std::string argText(const hidl_vec<uint8_t>& v) {
  std::string text;
  for (size_t i = 0; i < v.size(); ++i) {
    if (i > 0) text += ',';
    text += std::to_string(v[i]);
  }
  return text;
}

// Walks 16 bools in memory from cali_gsm on, so the digits follow the record's layout, not its
// field names. Reordering fields there changes the texts that tests compare.
std::string argText(const ::interfaces::factoryInterface::V1_0::QEN_CALI_FLAG& v) {
  const bool* flags = &v.cali_gsm;
  std::string text;
  for (int i = 0; i < 16; ++i) text += flags[i] ? '1' : '0';
  return text;
}

std::string argText(const ::android::hardware::light::V2_0::LightState& v) {
  char text[96];
  // 96 bytes hold the longest text: 34 characters of labels, 8 hex digits and four numbers of up
  // to 11 characters make 86, plus the terminator.
  snprintf(text, sizeof(text), "color=%08X flash=%d on=%d off=%d brightness=%d", v.color,
           static_cast<int>(v.flashMode), v.flashOnMs, v.flashOffMs,
           static_cast<int>(v.brightnessMode));
  return text;
}

std::vector<Call> Recorder::calls() const {
  std::lock_guard<std::mutex> guard(mLock);
  return mCalls;
}

std::vector<Call> Recorder::callsAt(int position) const {
  std::lock_guard<std::mutex> guard(mLock);
  std::vector<Call> found;
  for (const Call& c : mCalls) {
    if (c.position == position) found.push_back(c);
  }
  return found;
}

void Recorder::clearCalls() {
  std::lock_guard<std::mutex> guard(mLock);
  mCalls.clear();
}

Answer& Recorder::answer(int position) {
  std::lock_guard<std::mutex> guard(mLock);
  // Indexing creates a default answer on first use. The reference outlives the lock: map entries
  // stay in place when others are added, and clearCalls() drops only the recorded calls.
  return mAnswers[position];
}

void Recorder::setAnswerBytes(int position, const std::vector<uint8_t>& bytes) {
  std::lock_guard<std::mutex> guard(mLock);
  mAnswers[position].bytes = bytes;
}

void Recorder::setAnswerInt(int position, int32_t value) {
  std::lock_guard<std::mutex> guard(mLock);
  mAnswers[position].i = value;
}

std::vector<uint8_t> Recorder::answerBytes(int position) const {
  std::lock_guard<std::mutex> guard(mLock);
  auto found = mAnswers.find(position);
  // Looks up without inserting, as a const method must, so a position that was never scripted or
  // called gives empty bytes.
  return found == mAnswers.end() ? std::vector<uint8_t>() : found->second.bytes;
}

}  // namespace fakes
