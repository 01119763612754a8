// sandbox-init: the simulated phone's init. sim/sandbox builds it on first
// use and runs it as
//
//   sandbox-init --profile DIR --tree DIR --cwd DIR [--bind DIR]... -- COMMAND [ARG...]
//
// Inside the phone the same program answers as getprop and setprop, over
// the property area it seeded (the name it is called by picks the tool).
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "sandbox_init/phone_root.h"
#include "sandbox_init/property_tools.h"

namespace {

std::string absolutePath(const char* path) {
  char resolved[PATH_MAX];
  return realpath(path, resolved) != nullptr ? std::string(resolved) : std::string();
}

int usage() {
  fprintf(stderr,
          "usage: sandbox-init --profile DIR --tree DIR --cwd DIR [--bind DIR]... -- COMMAND...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const char* slash = strrchr(argv[0], '/');
  const std::string name = slash != nullptr ? slash + 1 : argv[0];
  if (name == "getprop") return getprop_main(argc, argv);
  if (name == "setprop") return setprop_main(argc, argv);

  phone_options opt;
  opt.self = absolutePath("/proc/self/exe");
  int i = 1;
  for (; i < argc; i++) {
    const std::string a = argv[i];
    if (a == "--") {
      i++;
      break;
    }
    if (i + 1 >= argc) return usage();
    const char* value = argv[++i];
    if (a == "--cwd") {
      opt.cwd = value;
      continue;
    }
    const std::string path = absolutePath(value);
    if (path.empty()) {
      fprintf(stderr, "sandbox: no folder %s\n", value);
      return 2;
    }
    if (a == "--profile") opt.profile = path;
    else if (a == "--tree") opt.tree = path;
    else if (a == "--bind") opt.binds.push_back(path);
    else return usage();
  }
  for (; i < argc; i++) opt.command.push_back(argv[i]);
  if (opt.profile.empty() || opt.tree.empty() || opt.command.empty()) return usage();
  return run_phone(opt);
}
