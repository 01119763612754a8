// Binary custom-NV frames, answered through the custom-NV client.
#include "ata/ata_custom_nv.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "ata/ataFactoryComm.h"
#include "le_field.h"
#include "utils/customNvUtils.h"
#include "utils/custom_nv_request.h"
#include "utils/mmi_log.h"

namespace {

const unsigned char kHeader[4] = {0x4B, 0x0B, 0xFD, 0x00};
const unsigned char kTrailer[3] = {0x0A, 0x0D, 0x7E};

// The buffer the serial frame worker answers in.
constexpr int kFrameBuffer = 8192;
// Header, status, the byte after the data, trailer.
constexpr int kReadFraming = 9;

// A reply without data: header, status, (for a read, the zero byte after
// the data,) trailer. The caller checked that it fits.
int statusReply(unsigned char* f, int length, bool readOp, bool ok) {
  const int at = readOp ? 6 : 5;
  const int reply = at + 3;
  memset(f, 0, static_cast<size_t>(length > reply ? length : reply));
  memcpy(f, kHeader, sizeof(kHeader));
  f[4] = ok ? 0 : 1;
  memcpy(f + at, kTrailer, sizeof(kTrailer));
  return reply;
}

}  // namespace

bool is_custom_nv_frame(const char* buf, size_t count) {
  if (buf == nullptr || count == 0) return false;
  return memcmp(buf, kHeader, count < sizeof(kHeader) ? count : sizeof(kHeader)) == 0;
}

bool is_custom_nv_trailer(const char* p) {
  return p != nullptr && memcmp(p, kTrailer, sizeof(kTrailer)) == 0;
}

int refuse_custom_nv_frame(char* frame, int length, int capacity) {
  if (frame == nullptr || length < 0 || capacity < kReadFraming) return 0;
  auto* f = reinterpret_cast<unsigned char*>(frame);
  const bool readOp = length > 4 && f[4] == 0;
  return statusReply(f, length < capacity ? length : capacity, readOp, false);
}

int hex_cmd_opt_custom_nv(char* frame, int length, int capacity) {
  if (frame == nullptr || length < 3 || capacity < length) return 0;
  auto* f = reinterpret_cast<unsigned char*>(frame);
  if (memcmp(f + length - 3, kTrailer, sizeof(kTrailer)) != 0) return 0;
  if (length < 5) return 0;  // no op byte

  const unsigned char op = f[4];
  if (op == 0 || op == 1) {
    custom_nv_request req;
    if (!decode_custom_nv_request(f, static_cast<size_t>(length) - sizeof(kTrailer), &req)) {
      // Too short for its fields: refused without reaching the service.
      if (capacity < kReadFraming) return 0;
      return statusReply(f, length, op == 0, false);
    }
    if (op == 0) {
      const size_t room = static_cast<size_t>(capacity - kReadFraming);
      std::vector<uint8_t> data;
      bool ok = oemUtils.get_customnv_data(req.nvType, req.id, req.offset, req.size, data);
      if (data.size() > room) {
        // Cut data under a success status would pass for the item's bytes.
        MMI_LOGE("read of %zu bytes does not fit the reply", data.size());
        ok = false;
        data.clear();
      }
      const int got = static_cast<int>(data.size());
      memset(f, 0, static_cast<size_t>(length));
      if (got > 0) memcpy(f + 5, data.data(), data.size());
      memcpy(f, kHeader, sizeof(kHeader));
      f[4] = ok ? 0 : 1;
      f[got + 5] = 0;
      memcpy(f + got + 6, kTrailer, sizeof(kTrailer));
      return got + kReadFraming;
    }
    // A frame writes everything between its fields and its trailer; the
    // declared size is not read.
    std::vector<uint8_t> payload(req.data, req.data + req.dataLen);
    for (size_t i = 0; i < payload.size(); i++) {
      MMI_LOGI("data[%d] = %d", static_cast<int>(i), payload[i]);
    }
    memset(f, 0, static_cast<size_t>(length));
    bool ok = oemUtils.set_customnv_data(req.nvType, req.id, req.offset, payload);
    return statusReply(f, length, false, ok);
  }

  // Unknown op: echoed with one more trailer, or refused when that would
  // not fit, so no frame goes unanswered.
  if (length > capacity - 3) return capacity < 8 ? 0 : statusReply(f, length, false, false);
  memcpy(f, kHeader, sizeof(kHeader));
  memcpy(f + length, kTrailer, sizeof(kTrailer));
  return length + 3;
}

int ataFactoryComm::hex_cmd_opt_custom_nv(char* frame, int length) {
  return ::hex_cmd_opt_custom_nv(frame, length, kFrameBuffer);
}
