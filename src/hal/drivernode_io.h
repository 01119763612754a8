#pragma once
// The node reads and writes the drivernode files share: each answers its
// not-configured value after the level 3 message when the path is empty.
#include <string>

namespace drivernode_io {

// The node's first word; "" when not configured (no message for an empty
// `message`).
std::string readFirstWord(const std::string& path, const char* message);
// Writes the text, first making the path's folder with `dirMode` when it is
// not -1; true when at least one byte was written.
bool writeText(const std::string& path, const std::string& text, const char* message,
               int dirMode = -1);

}  // namespace drivernode_io
