#pragma once
// Builds the simulated phone's private root and runs one command in it, all
// in this process: the namespaces, the mounts, the copy of the profile, the
// property area and the recording stand-ins, then the command under chroot.
#include <string>
#include <vector>

struct phone_options {
  std::string profile;             // the profile folder
  std::string tree;                // the source tree: read-only inside, build* writable
  std::string cwd;                 // where the command starts, when it exists inside
  std::string self;                // this program, serving getprop and setprop inside
  std::vector<std::string> binds;  // host folders made writable at their own paths
  std::vector<std::string> command;
};

// Runs the command on a fresh phone; its exit status (128 + signal when a
// signal ended it), or 2 when the phone could not be built.
int run_phone(const phone_options& opt);
