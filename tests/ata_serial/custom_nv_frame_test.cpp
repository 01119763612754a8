// Binary custom-NV frames answered in place through the custom-NV client.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ata/ataFactoryComm.h"
#include "ata/ata_custom_nv.h"
#include "control/hidl_control.h"
#include "control/log_capture.h"
#include "control/log_capture.h"
#include "services/customnv_service.h"

namespace {

using Bytes = std::vector<uint8_t>;
using ::android::sp;
using ::android::hardware::hidl_vec;
using ::android::hardware::Return;
using ::android::hardware::Void;

// The file-backed reference service with a record of the raw-byte calls,
// and optionally a scripted answer to reads.
class RecordingNv : public sim_services::CustomNvService {
 public:
  // One raw-byte call. A write leaves size at 0, and a read leaves data empty.
  struct Call {
    bool write;
    int32_t nvType, id, offset, size;
    Bytes data;
  };

  explicit RecordingNv(std::string path) : CustomNvService(std::move(path)) {}

  // Records the call before answering it, so a test sees it whatever the outcome. With `scripted`
  // set, the answer is readOk and readBytes regardless of the size asked for, and the file is not
  // consulted.
  Return<void> get_customnv_data(int32_t nvType, int32_t id, int32_t offset, int32_t size,
                                 get_customnv_data_cb cb) override {
    calls.push_back({false, nvType, id, offset, size, {}});
    if (!scripted) return CustomNvService::get_customnv_data(nvType, id, offset, size, cb);
    cb(readOk, hidl_vec<uint8_t>(readBytes));
    return Void();
  }
  // Writes go on to the file-backed service even when reads are scripted.
  Return<bool> set_customnv_data(int32_t nvType, int32_t id, int32_t offset,
                                 const hidl_vec<uint8_t>& data) override {
    calls.push_back({true, nvType, id, offset, 0, Bytes(data.begin(), data.end())});
    return CustomNvService::set_customnv_data(nvType, id, offset, data);
  }

  std::vector<Call> calls;
  // When true, reads are answered from the two fields below instead of the file.
  bool scripted = false;
  bool readOk = true;
  Bytes readBytes;
};

const Bytes kHeader = {0x4B, 0x0B, 0xFD, 0x00};
const Bytes kTrailer = {0x0A, 0x0D, 0x7E};

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// op, nv_type, id, offset, then size or payload, framed.
Bytes frame(uint8_t op, uint8_t nvType, uint16_t id, uint32_t offset, const Bytes& tail) {
  Bytes f = kHeader;
  f.push_back(op);
  f.push_back(nvType);
  f.push_back(static_cast<uint8_t>(id));
  f.push_back(static_cast<uint8_t>(id >> 8));
  for (int i = 0; i < 4; i++) f.push_back(static_cast<uint8_t>(offset >> (8 * i)));
  f.insert(f.end(), tail.begin(), tail.end());
  f.insert(f.end(), kTrailer.begin(), kTrailer.end());
  return f;
}

// The tail is the two-byte size, low byte first, so a read frame has 17 bytes.
Bytes readFrame(uint8_t nvType, uint16_t id, uint32_t offset, uint16_t size) {
  return frame(0, nvType, id, offset, {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8)});
}

Bytes writeFrame(uint8_t nvType, uint16_t id, uint32_t offset, const Bytes& payload) {
  // The u16 size field sits before the payload and is not read for a write.
  return frame(1, nvType, id, offset, cat({{0xEE, 0xEE}, payload}));
}

// Runs the handler on the frame in a buffer of `capacity` bytes followed by
// a guard region that must stay untouched.
struct Answer {
  // What the handler returned, unclipped, while `reply` holds at most `capacity` bytes of it.
  int length;
  Bytes reply;
  bool guardIntact;
};
// The request must fit in `capacity`, since it is copied in before the handler runs. The handler
// overwrites the same buffer with its reply, so the caller's request stays usable for comparisons.
Answer answer(const Bytes& request, int capacity = 8192) {
  constexpr int kGuard = 64;
  // The whole buffer gets the guard value first, then the part the handler may use is cleared.
  // What remains is 64 guard bytes of 0x5A right behind the capacity.
  std::vector<char> buf(static_cast<size_t>(capacity + kGuard), '\x5A');
  memset(buf.data(), 0, static_cast<size_t>(capacity));
  memcpy(buf.data(), request.data(), request.size());
  int n = hex_cmd_opt_custom_nv(buf.data(), static_cast<int>(request.size()), capacity);
  Answer a{n, {}, true};
  // A result of zero or less leaves the reply empty, and the second bound keeps guard bytes out of
  // it should the result exceed the capacity.
  for (int i = 0; i < n && i < capacity; i++) a.reply.push_back(static_cast<uint8_t>(buf[i]));
  for (int i = capacity; i < capacity + kGuard; i++) a.guardIntact &= buf[i] == '\x5A';
  return a;
}

class CustomNvFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tests look for lines in the captured log, so lines from an earlier test must not count.
    sim_log::clear();
    nv = new RecordingNv(sim_services::kCustomNvFile);
    nv->registerAsService("default");
  }
  // Takes the service out again so that the next test registers its own. ServiceGoneGivesStatusOne
  // has killed it already by then, so this also runs on a killed service.
  void TearDown() override { sim_hidl::kill(nv); }

  sp<RecordingNv> nv;
};

// The item holds ten zeros before 0x11, so offset 10 with size 4 selects exactly 11 22 33 44. A
// read reply is header, status, data, one 00 and trailer: 4 + 1 + 4 + 1 + 3 = 13 bytes.
TEST_F(CustomNvFrame, ReadAnswersTheServiceBytesFramed) {
  ASSERT_TRUE(nv->writeEntry(sim_services::CustomNvService::itemKey(1, 2),
                             Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x11, 0x22, 0x33, 0x44}));
  Bytes request = readFrame(1, 2, 10, 4);
  ASSERT_EQ(request.size(), 17u);

  Answer a = answer(request);

  EXPECT_EQ(a.reply, cat({kHeader, {0x00, 0x11, 0x22, 0x33, 0x44, 0x00}, kTrailer}));
  ASSERT_EQ(nv->calls.size(), 1u);
  EXPECT_FALSE(nv->calls[0].write);
  EXPECT_EQ(nv->calls[0].nvType, 1);
  EXPECT_EQ(nv->calls[0].id, 2);
  EXPECT_EQ(nv->calls[0].offset, 10);
  EXPECT_EQ(nv->calls[0].size, 4);
}

// Status is 0 for success and 1 for failure, and the data follows in both cases. A short answer is
// not padded to the 8 bytes asked for: two bytes back give a reply of 11. The length has to come
// from the service's data and not from a string function, because the data may start with a NUL.
TEST_F(CustomNvFrame, ReadRepliesCarryWhatTheServiceReturnedWithNulBytes) {
  struct Case {
    const char* name;
    bool ok;
    Bytes returned;
    Bytes expected;
  };
  const Case cases[] = {
      {"fewer bytes than asked", true, {0x00, 0x41}, cat({kHeader, {0x00, 0x00, 0x41, 0x00}, kTrailer})},
      {"nothing", true, {}, cat({kHeader, {0x00, 0x00}, kTrailer})},
      {"failed with bytes", false, {0x07}, cat({kHeader, {0x01, 0x07, 0x00}, kTrailer})},
      {"failed without bytes", false, {}, cat({kHeader, {0x01, 0x00}, kTrailer})},
  };
  nv->scripted = true;
  for (const Case& c : cases) {
    nv->readOk = c.ok;
    nv->readBytes = c.returned;
    Answer a = answer(readFrame(0, 5, 0, 8));
    EXPECT_EQ(a.reply, c.expected) << c.name;
    EXPECT_EQ(a.length, static_cast<int>(c.expected.size())) << c.name;
  }
}

// The write reply carries the status alone, without the 00 that follows the data of a read reply,
// so it has 8 bytes.
TEST_F(CustomNvFrame, WritePassesThePayloadAndReportsTheResult) {
  Bytes request = writeFrame(3, 7, 16, {0xAA, 0x00, 0xFF});
  ASSERT_EQ(request.size(), 20u);

  Answer a = answer(request);

  EXPECT_EQ(a.reply, cat({kHeader, {0x00}, kTrailer}));
  ASSERT_EQ(nv->calls.size(), 1u);
  EXPECT_TRUE(nv->calls[0].write);
  EXPECT_EQ(nv->calls[0].nvType, 3);
  EXPECT_EQ(nv->calls[0].id, 7);
  EXPECT_EQ(nv->calls[0].offset, 16);
  EXPECT_EQ(nv->calls[0].data, (Bytes{0xAA, 0x00, 0xFF}));
  // Each payload byte is logged in decimal: 0xAA is 170 and 0xFF is 255.
  EXPECT_TRUE(sim_log::logged("hex_cmd_opt_custom_nv", "data[0] = 170"));
  EXPECT_TRUE(sim_log::logged("hex_cmd_opt_custom_nv", "data[1] = 0"));
  EXPECT_TRUE(sim_log::logged("hex_cmd_opt_custom_nv", "data[2] = 255"));

  // The bytes reached the item: a read frame gets them back.
  Answer back = answer(readFrame(3, 7, 16, 3));
  EXPECT_EQ(back.reply, cat({kHeader, {0x00, 0xAA, 0x00, 0xFF, 0x00}, kTrailer}));
}

// The frame ends right after the size field. That is the shortest complete write, and it still
// reaches the service once, with no data.
TEST_F(CustomNvFrame, SeventeenByteWriteWritesAnEmptyPayload) {
  Bytes request = frame(1, 0, 1, 0, {0x00, 0x00});
  ASSERT_EQ(request.size(), 17u);

  Answer a = answer(request);

  EXPECT_EQ(a.reply, cat({kHeader, {0x00}, kTrailer}));
  ASSERT_EQ(nv->calls.size(), 1u);
  EXPECT_TRUE(nv->calls[0].data.empty());
}

// Even in failure the two ops keep their own reply shapes: a read has the extra 00 after its
// status, a write does not.
TEST_F(CustomNvFrame, ServiceGoneGivesStatusOne) {
  sim_hidl::kill(nv);

  EXPECT_EQ(answer(writeFrame(1, 1, 0, {0x01})).reply, cat({kHeader, {0x01}, kTrailer}));
  EXPECT_EQ(answer(readFrame(1, 1, 0, 4)).reply, cat({kHeader, {0x01, 0x00}, kTrailer}));
}

// An op other than 0 and 1 is returned as it came, its own trailer included, with a second trailer
// behind it: 20 + 3 = 23 bytes. No service call is made.
TEST_F(CustomNvFrame, OtherOpIsEchoedWithOneMoreTrailer) {
  Bytes request = frame(2, 9, 3, 4, {0x01, 0x02, 0x03, 0x04, 0x05});
  ASSERT_EQ(request.size(), 20u);

  Answer a = answer(request);

  EXPECT_EQ(a.reply, cat({request, kTrailer}));
  EXPECT_TRUE(nv->calls.empty());
}

// Two kinds of refusal. Without a whole frame, that is header and trailer both in place, there is
// no reply. With both in place but too few bytes between them, the reply is status 1 in the shape
// of the op. Neither may call the service, since the missing fields would have to be taken from
// bytes that are not part of the request.
TEST_F(CustomNvFrame, RefusedFramesReachNoService) {
  struct Case {
    const char* name;
    Bytes request;
    Bytes expected;  // empty: no reply
  };
  Bytes badTrailer = readFrame(1, 2, 0, 4);
  badTrailer.back() = 0x7F;
  // The 21-byte write loses its last two bytes, so just the 0A of the trailer is left.
  Bytes split = writeFrame(1, 2, 0, {1, 2, 3, 4});
  split.resize(split.size() - 2);
  const Case cases[] = {
      {"wrong trailer", badTrailer, {}},
      {"frame cut before its trailer", split, {}},
      {"header only", kHeader, {}},
      {"short read", cat({kHeader, {0x00, 0x01}, kTrailer}), cat({kHeader, {0x01, 0x00}, kTrailer})},
      {"short write", cat({kHeader, {0x01, 0x01, 0x02}, kTrailer}), cat({kHeader, {0x01}, kTrailer})},
      // op 0 with one byte of the size field missing: 16 bytes.
      {"read one byte short",
       cat({kHeader, {0x00, 0x01, 0x02, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x04}, kTrailer}),
       cat({kHeader, {0x01, 0x00}, kTrailer})},
  };
  for (const Case& c : cases) {
    // The service is shared by the cases, so its record is emptied before each one.
    nv->calls.clear();
    Answer a = answer(c.request);
    EXPECT_EQ(a.reply, c.expected) << c.name;
    EXPECT_TRUE(nv->calls.empty()) << c.name;
  }
}

// A read reply needs 9 bytes besides its data. With 8183 bytes the total is 8192 and fits; with
// 8184 it is 8193 and the data is replaced by status 1. In the 40-byte buffer, 100 + 9 = 109 is
// refused likewise. The service has already been called by then, because the amount of data is
// known only from its answer.
TEST_F(CustomNvFrame, RepliesThatWouldNotFitAreRefusedWithStatusOne) {
  nv->scripted = true;
  const Bytes readRefused = cat({kHeader, {0x01, 0x00}, kTrailer});
  struct Case {
    const char* name;
    size_t returned;  // bytes the service returns
    int capacity;
    Bytes expected;
  };
  const Case cases[] = {
      {"data that just fits", 8192 - 9, 8192,
       cat({kHeader, {0x00}, Bytes(8192 - 9, 0x33), {0x00}, kTrailer})},
      {"one byte more", 8192 - 8, 8192, readRefused},
      {"far more", 9000, 8192, readRefused},
      {"small buffer", 100, 40, readRefused},
  };
  for (const Case& c : cases) {
    nv->calls.clear();
    nv->readBytes.assign(c.returned, 0x33);
    // The largest size the field can hold. It must reach the service as 65535 and not as -1, which
    // a signed 16-bit reading would give.
    Answer read = answer(readFrame(1, 1, 0, 0xFFFF), c.capacity);
    ASSERT_EQ(nv->calls.size(), 1u) << c.name;
    EXPECT_EQ(nv->calls[0].size, 0xFFFF) << c.name;
    EXPECT_EQ(read.reply, c.expected) << c.name;
    EXPECT_TRUE(read.guardIntact) << c.name;
  }

  // An echo that would not fit is refused the same way.
  Bytes big = frame(2, 0, 0, 0, Bytes(8190 - 15, 0x44));
  // The echo adds a trailer of 3 bytes, so 8190 + 3 = 8193 is one more than the capacity.
  ASSERT_EQ(big.size(), 8190u);
  Answer echo = answer(big);
  // The refusal of an echo has the shape of a write reply, with no 00 after the status.
  EXPECT_EQ(echo.reply, cat({kHeader, {0x01}, kTrailer}));
  EXPECT_TRUE(echo.guardIntact);
}

// This form takes no capacity argument, so the caller has to supply a buffer of the reader's size,
// 8192 bytes here, and not just one that holds the request.
TEST_F(CustomNvFrame, ExportedFormAnswersInTheReaderSizedBuffer) {
  std::vector<char> buf(8192, 0);
  Bytes request = writeFrame(2, 4, 0, {0x10});
  memcpy(buf.data(), request.data(), request.size());

  int n = ataFactoryComm::hex_cmd_opt_custom_nv(buf.data(), static_cast<int>(request.size()));

  // Stops the test on another length, since the next line reads 8 bytes as the reply.
  ASSERT_EQ(n, 8);
  EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 8), cat({kHeader, {0x00}, kTrailer}));
}

}  // namespace
