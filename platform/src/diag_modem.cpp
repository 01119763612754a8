// The modem of the diag stand-in: an in-memory NV store answering NV read
// and write requests as HDLC frames, and file-system syncs.
#include "diag_modem.h"

#include <diagcmd.h>

#include <algorithm>
#include <array>
#include <map>
#include <mutex>

namespace {

// 1 + 2 + 131 = 134 bytes. The status word is not counted, since nvFrame appends it.
constexpr size_t kNvBody = 134;  // cmd, u16 item, data
constexpr size_t kNvData = 131;
constexpr uint16_t kFsSync = 48;
constexpr uint8_t kHdlcFlag = 0x7E;
constexpr uint8_t kHdlcEscape = 0x7D;

// One mutex guards both the items and the scripted answer; `how` has meaning only while `count` is
// above zero.
struct ModemState {
  std::mutex mu;
  std::map<uint16_t, std::array<uint8_t, kNvData>> items;
  sim_diag::Answer how = sim_diag::Answer::kNormal;
  int count = 0;
};

// Allocated once and never freed, so the callback thread can still use it while the process exits.
ModemState& state() {
  static ModemState* s = new ModemState;
  return *s;
}

// Uses up one scripted answer per call and falls back to kNormal once they are spent.
sim_diag::Answer takeAnswer() {
  ModemState& s = state();
  std::lock_guard<std::mutex> lock(s.mu);
  if (s.count <= 0) return sim_diag::Answer::kNormal;
  s.count--;
  return s.how;
}

// CRC-16 of HDLC framing (reflected 0x1021, initial and final 0xFFFF).
uint16_t crc16(const sim_diag::Packet& bytes) {
  uint16_t crc = 0xFFFF;
  for (uint8_t b : bytes) {
    crc ^= b;
    // 0x8408 is 0x1021 with its bits reversed, which is why the low bit is tested and the shift
    // goes right.
    for (int i = 0; i < 8; i++) crc = (crc & 1) ? (crc >> 1) ^ 0x8408 : crc >> 1;
  }
  return static_cast<uint16_t>(~crc);
}

void putU16(sim_diag::Packet* p, uint16_t v) {
  p->push_back(static_cast<uint8_t>(v & 0xFF));
  p->push_back(static_cast<uint8_t>(v >> 8));
}

// Reads req[0] to req[2], so the caller must have checked for at least three bytes. A write is
// stored first and then takes the same lookup as a read, so its answer carries the data as stored.
sim_diag::Packet nvAnswer(const sim_diag::Packet& req, sim_diag::Answer how) {
  uint16_t item = static_cast<uint16_t>(req[1] | (req[2] << 8));
  sim_diag::Packet body(kNvBody, 0);
  body[0] = req[0];
  uint16_t status = sim_diag::kNvDone;
  {
    ModemState& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    if (req[0] == DIAG_CMD_NV_WRITE) {
      std::array<uint8_t, kNvData> data{};
      // A short request leaves the rest of the item zero, and bytes past 131 are dropped.
      for (size_t i = 0; i < kNvData && 3 + i < req.size(); i++) data[i] = req[3 + i];
      s.items[item] = data;
    }
    auto it = s.items.find(item);
    if (it == s.items.end()) {
      status = sim_diag::kNvInactive;
    } else {
      std::copy(it->second.begin(), it->second.end(), body.begin() + 3);
    }
  }
  // Changed only after the lookup, so data and status still belong to the requested item; 0xFFFF
  // wraps to 0.
  if (how == sim_diag::Answer::kWrongItem) item++;
  body[1] = static_cast<uint8_t>(item & 0xFF);
  body[2] = static_cast<uint8_t>(item >> 8);
  return sim_diag::nvFrame(body, status);
}

}  // namespace

namespace diag_modem {

std::vector<sim_diag::Packet> answer(const sim_diag::Packet& req) {
  // Taken before the request is looked at, so an empty request uses up a scripted answer too.
  sim_diag::Answer how = takeAnswer();
  if (how == sim_diag::Answer::kNone || req.empty()) return {};
  sim_diag::Packet reply;
  if ((req[0] == DIAG_CMD_NV_READ || req[0] == DIAG_CMD_NV_WRITE) && req.size() >= 3) {
    reply = nvAnswer(req, how);
  } else if (req.size() >= 6 && req[0] == DIAG_CMD_SUBSYS && req[1] == DIAG_SUBSYS_FS &&
             (req[2] | (req[3] << 8)) == kFsSync) {
    // Six bytes copied and eight zeros make 14. Unlike an NV answer, this reply is not HDLC
    // framed.
    reply.assign(req.begin(), req.begin() + 6);  // header and sequence number
    reply.resize(14, 0);                         // sync token, error number
  } else {
    reply.push_back(DIAG_CMD_BAD_COMMAND);
    reply.insert(reply.end(), req.begin(), req.end());
  }
  // The flip comes after framing, so the CRC of an NV frame still covers the unflipped command
  // byte.
  if (how == sim_diag::Answer::kWrongCommand) reply[0] ^= 0x80;
  return {reply};
}

}  // namespace diag_modem

namespace sim_diag {

Packet nvRequest(uint8_t cmd, uint16_t item, const Packet& data) {
  Packet p(134, 0);
  p[0] = cmd;
  p[1] = static_cast<uint8_t>(item & 0xFF);
  p[2] = static_cast<uint8_t>(item >> 8);
  std::copy(data.begin(), data.begin() + std::min<size_t>(data.size(), 131), p.begin() + 3);
  return p;
}

// The CRC covers body and status before escaping, and its own two bytes are escaped like the rest.
// A data byte 0x7E goes out as 0x7D 0x5E, so a bare 0x7E can only be the end of the frame.
Packet nvFrame(const Packet& body, uint16_t status) {
  Packet raw(body);
  putU16(&raw, status);
  putU16(&raw, crc16(raw));
  Packet frame;
  for (uint8_t b : raw) {
    if (b == kHdlcFlag || b == kHdlcEscape) {
      frame.push_back(kHdlcEscape);
      frame.push_back(static_cast<uint8_t>(b ^ 0x20));
    } else {
      frame.push_back(b);
    }
  }
  frame.push_back(kHdlcFlag);
  return frame;
}

// Pads or cuts to 131 bytes, so nvItem returns that length whatever was set.
void setNvItem(uint16_t item, const Packet& data) {
  std::array<uint8_t, kNvData> stored{};
  for (size_t i = 0; i < kNvData && i < data.size(); i++) stored[i] = data[i];
  ModemState& s = state();
  std::lock_guard<std::mutex> lock(s.mu);
  s.items[item] = stored;
}

// nullopt means the item was never stored, which differs from an item full of zeros.
std::optional<Packet> nvItem(uint16_t item) {
  ModemState& s = state();
  std::lock_guard<std::mutex> lock(s.mu);
  auto it = s.items.find(item);
  if (it == s.items.end()) return std::nullopt;
  return Packet(it->second.begin(), it->second.end());
}

// Replaces an earlier script instead of adding to it; a count of zero or less returns to normal
// answers.
void answerNext(Answer how, int count) {
  ModemState& s = state();
  std::lock_guard<std::mutex> lock(s.mu);
  s.how = how;
  s.count = count < 0 ? 0 : count;
}

}  // namespace sim_diag
