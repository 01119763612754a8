#pragma once
// The reference services keep their state as text a person can read and
// edit while the simulator runs: one entry a line, "<key>: <hex bytes>",
// the whole file replaced by rename on every write.
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace sim_services {

// One line of the file; false for blank lines, '#' comments, lines without
// a colon or with an empty key. Blanks between bytes are skipped, a line
// holding more than maxBytes bytes is cut.
bool parseHexEntryLine(const std::string& line, size_t maxBytes, std::string& key,
                       std::vector<uint8_t>& bytes);
std::string formatHexEntryLine(const std::string& key, const std::vector<uint8_t>& bytes);

// The whole file; empty when it is missing.
std::string readWholeFile(const std::string& path);
// Replaces the file whole (missing folders created), so a reader never sees
// half of it.
bool replaceFile(const std::string& path, const std::string& text);

}  // namespace sim_services
