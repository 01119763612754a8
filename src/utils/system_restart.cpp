#include "utils/system_restart.h"

#include <sys/reboot.h>

#include <atomic>

namespace {

std::atomic<system_restart_fn> replacement{nullptr};

}  // namespace

int system_restart(int howto) {
  const system_restart_fn restart = replacement.load();
  return restart != nullptr ? restart(howto) : reboot(howto);
}

void replace_system_restart(system_restart_fn restart) { replacement.store(restart); }
