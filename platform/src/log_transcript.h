#pragma once
// The log's transcript file, kept as logcat's rotating output is: whole
// lines appended to FILE; when the next write would take FILE past its size,
// FILE becomes FILE.1 (FILE.1 becomes FILE.2, ...), the oldest is dropped
// and a fresh FILE begins. It never holds more than (olderFiles + 1) files
// of fileBytes each. Used by the log's one writer thread only.
#include <sys/types.h>

#include <string>

#include "fd_util.h"

class log_transcript {
 public:
  // Appends to `path` (made when missing, its present size counted);
  // false with the reason in `error`.
  bool open(const std::string& path, size_t fileBytes, int olderFiles, std::string* error);
  void close() { fd_.reset(); }
  bool isOpen() const { return fd_.ok(); }
  // Writes whole lines; false when the file could not be written or made
  // anew, with the reason in `error` (the transcript is closed then).
  bool write(const char* data, size_t len, std::string* error);

 private:
  bool rotate(std::string* error);

  unique_fd fd_;
  std::string path_;
  size_t fileBytes_ = 0;
  int olderFiles_ = 0;
  size_t size_ = 0;
};
