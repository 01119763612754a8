#pragma once
// Helpers for tests that set up the simulated phone's fixed paths. Every
// test runs inside sim/sandbox, so these paths are the private root's.
#include <string>

namespace sim_root {

// True inside the sandbox (the test main refuses to run elsewhere).
bool inside();
// Writes `text` to the fixed path, creating missing folders.
void writeNode(const std::string& path, const std::string& text);
// Reads a whole file; empty when missing.
std::string readNode(const std::string& path);
bool exists(const std::string& path);
void removeNode(const std::string& path);
// What the recording stand-ins (reboot, setprop, am, ...) were asked, one
// line per call.
std::string commandLog();
void clearCommandLog();

}  // namespace sim_root
