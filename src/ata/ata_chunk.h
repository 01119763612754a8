#pragma once
// What one read of the serial port holds, in the order it came: AT text
// lines and binary custom-NV frames. A station may write several lines, or
// a frame and a line, at once; each piece is then handled as if it had
// arrived alone. A frame whose rest comes in later reads is joined first.
#include <cstddef>
#include <string>
#include <vector>

#include "ata/ata_port.h"

class ata_chunk_splitter {
 public:
  enum class kind {
    kText,          // one line, its line end included; bytes up to a NUL
    kFrame,         // one whole frame, header to trailer
    kFrameTooLong,  // the first bytes of a frame that outgrew the buffer
  };
  struct piece {
    kind what;
    std::string bytes;
  };

  // `limit` is the largest frame answered (the frame worker's buffer).
  explicit ata_chunk_splitter(size_t limit) : limit_(limit) {}

  // The pieces of one read made at `nowMs`, complete ones only: a frame
  // without its trailer yet is kept until its rest arrives, for as long as
  // each part follows the one before within kFrameGapMs.
  std::vector<piece> split(const char* buf, size_t count, long nowMs);

  // Longest pause between the reads of one frame: a last piece under the
  // port's 5 bytes comes only after the port's short-read wait, and the
  // frame must still be whole then.
  static constexpr long kFrameGapMs = kShortReadWaitMs + 500;

 private:
  enum class frame_state { kNone, kJoining, kSkipping };

  // Consumes the bytes that belong to the frame in progress; where the
  // chunk goes on after them.
  size_t continueFrame(const char* buf, size_t count, std::vector<piece>* out);
  // Takes the frame that begins at `from`; where the chunk goes on.
  size_t takeFrame(const char* buf, size_t from, size_t count, std::vector<piece>* out);
  void frameDone(std::string frame, std::vector<piece>* out);

  const size_t limit_;
  frame_state state_ = frame_state::kNone;
  std::string frame_;  // the frame joined so far, or the tail of one skipped
  long lastPartMs_ = 0;
};
