// Splitting reads of the serial port into lines and frames, one read or a
// few in a row at given times.
#include "ata/ata_chunk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/long_data.h"

namespace {

using kind = ata_chunk_splitter::kind;

// The explicit length keeps the closing NUL byte, which a plain C string constructor would drop.
const std::string kHeader("\x4B\x0B\xFD\x00", 4);
const std::string kTrailer("\x0A\x0D\x7E", 3);

// A frame of op 1 with `payload`; the size field holds EE EE.
std::string frame(const std::string& payload) {
  // Ten bytes stand between header and payload, so a frame is its payload plus 4 + 10 + 3 = 17
  // bytes. The size tests below count on this.
  return kHeader + std::string("\x01\x02\x03\x00\x00\x00\x00\x00\xEE\xEE", 10) + payload +
         kTrailer;
}

struct read_at {
  std::string bytes;
  long ms;
};

// Each piece as "T:" or "F:" or "X:" followed by its bytes.
std::vector<std::string> pieces(const std::vector<read_at>& reads, size_t limit = 8192) {
  // One splitter takes all the reads of a case, so a frame left open by one read can be completed,
  // or given up, by a later one.
  ata_chunk_splitter splitter(limit);
  std::vector<std::string> out;
  for (const read_at& r : reads) {
    // Passing pointer and size instead of a C string lets the NUL bytes inside frames reach the
    // splitter.
    for (const auto& p : splitter.split(r.bytes.data(), r.bytes.size(), r.ms)) {
      const char* tag = p.what == kind::kText ? "T:" : p.what == kind::kFrame ? "F:" : "X:";
      out.push_back(tag + p.bytes);
    }
  }
  return out;
}

// The inner trailer of withTrailerInside is followed by "AB", which starts neither a frame nor a
// line, so the frame runs on to its second trailer. "BACK" ends in K, which is 0x4B, the first
// header byte; it must stay part of the text and not be held back as the start of a frame.
TEST(ChunkSplitter, EachLineAndFrameOfAReadIsAPieceInOrder) {
  const std::string f = frame("ab");
  const std::string withTrailerInside = frame(kTrailer + "AB");
  struct Case {
    const char* name;
    std::string read;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"one line", "AT+QUERY=VERSION\r\n", {"T:AT+QUERY=VERSION\r\n"}},
      {"two lines",
       "AT+QUERY=VERSION\r\nAT+RUNCASE=KEY_TEST\r\n",
       {"T:AT+QUERY=VERSION\r\n", "T:AT+RUNCASE=KEY_TEST\r\n"}},
      {"line without its end", "AT+A\r\nAT+B", {"T:AT+A\r\n", "T:AT+B"}},
      {"frame then line", f + "AT+A\r\n", {"F:" + f, "T:AT+A\r\n"}},
      {"line then frame", "AT+A\r\n" + f, {"T:AT+A\r\n", "F:" + f}},
      {"line cut by a frame", "AT+A" + f, {"T:AT+A", "F:" + f}},
      {"two frames", f + f, {"F:" + f, "F:" + f}},
      {"trailer inside a payload", withTrailerInside, {"F:" + withTrailerInside}},
      {"text ends at a NUL", std::string("AT+A\0AT+B\r\n", 11), {"T:AT+A"}},
      {"three header bytes", std::string("\x4B\x0B\xFD", 3), {}},
      {"header byte ending a text", "AT+QUERY=BACK", {"T:AT+QUERY=BACK"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pieces({{c.read, 0}}), c.expected) << c.name;
  }
}

TEST(ChunkSplitter, FrameInSeveralReadsIsJoinedWhenEachFollowsWithinTheWait) {
  const std::string f = frame(std::string(6000, 'p'));
  const std::string a = f.substr(0, 4095), b = f.substr(4095, 1), c = f.substr(4096);
  struct Case {
    const char* name;
    std::vector<read_at> reads;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"three reads", {{a, 0}, {b, 150}, {c + "AT+A\r\n", 300}}, {"F:" + f, "T:AT+A\r\n"}},
      // A tail under the port's 5 bytes comes after its short-read wait.
      {"short tail", {{f.substr(0, f.size() - 3), 0}, {f.substr(f.size() - 3), 2100}}, {"F:" + f}},
      // The trailer split between two reads.
      {"trailer split", {{f.substr(0, f.size() - 2), 0}, {f.substr(f.size() - 2), 10}}, {"F:" + f}},
      {"three header bytes, then the rest",
       {{f.substr(0, 3), 0}, {f.substr(3), 10}},
       {"F:" + f}},
      // Too late: the rest is text of its own; the start gets no reply.
      {"pause", {{a, 0}, {"hello\r\n", ata_chunk_splitter::kFrameGapMs + 1}}, {"T:hello\r\n"}},
      // A new line ends the frame in progress.
      {"new line", {{a, 0}, {"AT+A\r\n", 10}}, {"T:AT+A\r\n"}},
  };
  for (const Case& c : cases) {
    EXPECT_PRED_FORMAT2(long_data::same, pieces(c.reads), c.expected) << c.name;
  }
}

TEST(ChunkSplitter, FrameLongerThanTheBufferIsRefusedOnceAndSkipped) {
  const std::string big = frame(std::string(9000, 'p'));
  const std::string start = big.substr(0, 16);
  struct Case {
    const char* name;
    std::vector<read_at> reads;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"in pieces",
       {{big.substr(0, 4095), 0}, {big.substr(4095, 4095), 5}, {big.substr(8190) + "AT+A\r\n", 10}},
       {"X:" + start, "T:AT+A\r\n"}},
      {"a full buffer", {{big.substr(0, 8192), 0}, {big.substr(8192), 5}}, {"X:" + start}},
      {"its trailer split",
       {{big.substr(0, big.size() - 1), 0}, {big.substr(big.size() - 1) + "AT+A\n", 5}},
       {"X:" + start, "T:AT+A\n"}},
      // Just fits.
      {"8192 bytes", {{frame(std::string(8192 - 17, 'q')), 0}}, {"F:" + frame(std::string(8175, 'q'))}},
  };
  for (const Case& c : cases) {
    EXPECT_PRED_FORMAT2(long_data::same, pieces(c.reads), c.expected) << c.name;
  }
}

}  // namespace
