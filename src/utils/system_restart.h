#pragma once
// The system's direct restart, reboot(2). A process that drives the restart
// commands and must outlive them (the suites, the fuzzers) replaces it here,
// the one place the library restarts the system from.
using system_restart_fn = int (*)(int howto);

// reboot(howto), or the replacement's result.
int system_restart(int howto);
// Replaces the restart for the rest of the process; nullptr puts reboot back.
void replace_system_restart(system_restart_fn restart);
