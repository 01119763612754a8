#pragma once
// The node reads and writes the drivernode files share: each answers its
// not-configured value after the level 3 message when the path is empty.
#include <string>

namespace drivernode_io {

// The node's first word; "" when not configured (no message for an empty
// `message`).
std::string readFirstWord(const std::string& path, const char* message);
// Writes the text to a kernel node in place; true when at least one byte
// was written.
bool writeText(const std::string& path, const std::string& text, const char* message);
// Replaces a factory file whole with the text, first making the path's
// folder with `dirMode`; true when at least one byte is stored. A failure,
// or an empty text, leaves the old file.
bool storeText(const std::string& path, const std::string& text, const char* message,
               int dirMode);

}  // namespace drivernode_io
