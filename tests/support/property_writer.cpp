#include "support/property_writer.h"

#include <signal.h>
#include <string.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fd_util.h"
#include "src/property_area.h"

namespace property_writer {

pid_t stalled(const char* name, const char* value) {
  unique_fd fd(open_cloexec(property_area::kPath, O_RDWR));
  if (!fd.ok()) return -1;
  void* p = mmap(nullptr, property_area::kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
  if (p == MAP_FAILED) return -1;
  auto* area = static_cast<property_area::Area*>(p);
  auto* slot = const_cast<property_area::Slot*>(property_area::probe(area, name));
  int ready[2];
  if (slot == nullptr || !property_area::claimed(*slot) || pipe2(ready, O_CLOEXEC) != 0) {
    munmap(p, property_area::kSize);
    return -1;
  }
  uint64_t words[12] = {};
  memcpy(words, value, strnlen(value, property_area::kValueMax));
  const pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here: the test's other threads
    // may hold locks the child would inherit.
    const int lock = open(property_area::kPath, O_RDONLY | O_CLOEXEC);
    if (lock < 0 || flock(lock, LOCK_EX) != 0) _exit(1);
    const uint32_t serial = __atomic_load_n(&slot->serial, __ATOMIC_RELAXED);
    __atomic_store_n(&slot->serial, serial + 1, __ATOMIC_RELAXED);
    for (size_t i = 0; i < 6; i++) __atomic_store_n(&slot->value[i], words[i], __ATOMIC_RELEASE);
    const char c = 'r';
    if (write(ready[1], &c, 1) != 1) _exit(1);
    for (;;) pause();
  }
  close(ready[1]);
  char c = 0;
  const bool started = pid > 0 && retry_eintr([&] { return read(ready[0], &c, 1); }) == 1;
  close(ready[0]);
  munmap(p, property_area::kSize);
  if (pid > 0 && !started) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  return started ? pid : -1;
}

bool killed(const char* name, const char* value) {
  const pid_t pid = stalled(name, value);
  if (pid < 0) return false;
  kill(pid, SIGKILL);
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFSIGNALED(status);
}

}  // namespace property_writer
