// Splitting what the serial port delivered into lines and frames.
#include "ata/ata_chunk.h"

#include <algorithm>

#include "ata/ata_custom_nv.h"
#include "ata/ata_msg.h"

namespace {

// Longest AT prefix compared.
constexpr size_t kPrefixBytes = 3;
// Bytes of a frame kept to answer its refusal (header and op).
constexpr size_t kRefusalBytes = 16;

// A piece that starts here: an AT line or a frame. A frame ends at a
// trailer only where the chunk ends or the next piece starts, so trailer
// bytes inside a payload do not cut it.
bool startsPiece(const char* p, size_t n) {
  if (n == 0) return true;
  return is_custom_nv_frame(p, n) ||
         begins_with_at_prefix(std::string(p, std::min(n, kPrefixBytes)));
}

// Where the frame bytes at `p` end, searching ends from `from` (3 or more)
// on; 0 when they do not end within `n` bytes.
size_t frameEnd(const char* p, size_t n, size_t from) {
  for (size_t end = from; end <= n; end++) {
    if (is_custom_nv_trailer(p + end - 3) && startsPiece(p + end, n - end)) return end;
  }
  return 0;
}

// Where a text line that begins at `from` ends: after its line end, before
// a frame header, or at a NUL (`nul` set), whichever comes first.
size_t textEnd(const char* buf, size_t from, size_t count, bool* nul) {
  *nul = false;
  for (size_t at = from; at < count; at++) {
    if (buf[at] == '\0') {
      *nul = true;
      return at;
    }
    if (at > from && count - at >= 4 && is_custom_nv_frame(buf + at, count - at)) return at;
    if (buf[at] == '\n') return at + 1;
  }
  return count;
}

}  // namespace

std::vector<ata_chunk_splitter::piece> ata_chunk_splitter::split(const char* buf, size_t count,
                                                                 long nowMs) {
  std::vector<piece> out;
  if (buf == nullptr) return out;
  size_t at = 0;
  if (state_ != frame_state::kNone) {
    // A new line or frame, or a pause, ends the frame in progress; what was
    // joined of it gets no reply, as a frame without its trailer.
    const bool fresh = count >= 4 && startsPiece(buf, count);
    if (fresh || nowMs - lastPartMs_ > kFrameGapMs) {
      state_ = frame_state::kNone;
      frame_.clear();
    } else {
      at = continueFrame(buf, count, &out);
    }
  }
  while (at < count) {
    if (is_custom_nv_frame(buf + at, count - at)) {
      at = takeFrame(buf, at, count, &out);
      continue;
    }
    bool nul = false;
    const size_t end = textEnd(buf, at, count, &nul);
    if (end > at) out.push_back({kind::kText, std::string(buf + at, end - at)});
    // The text of a read ends at its first NUL.
    if (nul) break;
    at = end;
  }
  lastPartMs_ = nowMs;
  return out;
}

size_t ata_chunk_splitter::takeFrame(const char* buf, size_t from, size_t count,
                                     std::vector<piece>* out) {
  const char* frame = buf + from;
  const size_t n = count - from;
  const size_t end = frameEnd(frame, n, kCustomNvFraming);
  if (end != 0) {
    frameDone(std::string(frame, end), out);
    return from + end;
  }
  state_ = frame_state::kJoining;
  frame_.assign(frame, n);
  if (frame_.size() >= limit_) {
    out->push_back({kind::kFrameTooLong, frame_.substr(0, kRefusalBytes)});
    state_ = frame_state::kSkipping;
    frame_ = frame_.substr(frame_.size() - 2);
  }
  return count;
}

size_t ata_chunk_splitter::continueFrame(const char* buf, size_t count, std::vector<piece>* out) {
  const size_t before = frame_.size();
  frame_.append(buf, count);
  // A trailer may straddle the two reads; an end within the bytes before
  // was looked for already.
  const size_t from =
      state_ == frame_state::kJoining ? std::max(before + 1, kCustomNvFraming) : before + 1;
  const size_t end = frameEnd(frame_.data(), frame_.size(), from);
  if (end != 0) {
    if (state_ == frame_state::kJoining) frameDone(frame_.substr(0, end), out);
    state_ = frame_state::kNone;
    frame_.clear();
    return end - before;
  }
  if (state_ == frame_state::kJoining && frame_.size() >= limit_) {
    out->push_back({kind::kFrameTooLong, frame_.substr(0, kRefusalBytes)});
    state_ = frame_state::kSkipping;
  }
  // While skipping, only the last bytes matter: the start of a trailer.
  if (state_ == frame_state::kSkipping) frame_ = frame_.substr(frame_.size() - 2);
  return count;
}

void ata_chunk_splitter::frameDone(std::string frame, std::vector<piece>* out) {
  if (frame.size() > limit_) {
    out->push_back({kind::kFrameTooLong, frame.substr(0, kRefusalBytes)});
    return;
  }
  out->push_back({kind::kFrame, std::move(frame)});
}
