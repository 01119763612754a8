#pragma once
// Helpers for tests that set up the simulated phone's fixed paths. Every
// test runs inside sim/sandbox, so these paths are the private root's.
#include <stddef.h>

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
// A full disk under `dir`: a tmpfs of `bytes` is mounted over it (the
// sandbox is root in its namespaces) with copies of the files that were
// there, and the space left is filled. False when that could not be done.
// emptyDisk() unmounts it, bringing the folder's own files back.
bool fullDisk(const std::string& dir, size_t bytes);
void emptyDisk(const std::string& dir);
// The "Threads:" count of /proc/<pid>/status (0: this process); -1 when
// it cannot be read.
int threadsOf(int pid = 0);
// What the recording stand-ins (reboot, setprop, am, ...) were asked, one
// line per call.
std::string commandLog();
void clearCommandLog();

}  // namespace sim_root
