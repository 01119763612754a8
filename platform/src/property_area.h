#pragma once
// The phone's property area: one shared file of fixed slots that every
// process maps and reads without a system call. A slot holds a name, written
// once before the slot is published, and a value guarded by its serial
// number: odd while a writer changes it, raised by two for every change, so
// a reader that sees the same even serial before and after its copy has a
// whole value. Writers take the file's lock; readers take none, unless a
// serial stays odd long enough that its writer may have died between its
// stores: the lock, released by the kernel with a dead writer's
// descriptors, tells. Such a slot reads as unset until the next write,
// which starts above the odd serial and so makes the slot whole again.
//
// Used by the property stand-in and by the sandbox that seeds the area and
// serves getprop and setprop; depends on the C library alone.
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

namespace property_area {

constexpr const char* kPath = "/dev/__properties__";
constexpr uint32_t kMagic = 0x504f5250;  // "PROP"
constexpr uint32_t kSlots = 1024;
constexpr size_t kNameMax = 151;   // characters, without the terminator
constexpr size_t kValueMax = 91;   // PROPERTY_VALUE_MAX - 1
constexpr uint32_t kUnset = 0xffffffffu;
// How long a reader waits on one odd serial before it asks the lock whether
// the writer lives: far beyond a live writer's dozen stores, far below a
// station's reply timeout.
constexpr uint64_t kWriterWaitNs = 5'000'000;

struct Slot {
  uint32_t serial;
  uint32_t length;  // kUnset: no value
  char name[kNameMax + 1];
  uint64_t value[12];  // kValueMax + 1 bytes, copied a word at a time
};
static_assert(sizeof(Slot) == 256, "slot layout");

struct Header {
  uint32_t magic;
  uint32_t slots;
  uint32_t reserved[14];
};

struct Area {
  Header header;
  Slot slot[kSlots];
};

constexpr size_t kSize = sizeof(Area);

inline uint32_t hashOf(const char* name) {
  uint32_t h = 2166136261u;
  for (const char* p = name; *p; ++p) h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
  return h;
}

// A slot's name is published by its first byte: writers store the rest first.
inline bool claimed(const Slot& s) {
  return __atomic_load_n(&s.name[0], __ATOMIC_ACQUIRE) != '\0';
}

// The slot named `name`, or the empty slot where it would go (nullptr when
// the area is full).
inline const Slot* probe(const Area* area, const char* name) {
  const uint32_t start = hashOf(name) % kSlots;
  for (uint32_t i = 0; i < kSlots; i++) {
    const Slot& s = area->slot[(start + i) % kSlots];
    if (!claimed(s) || strcmp(s.name, name) == 0) return &s;
  }
  return nullptr;
}

inline bool validName(const char* name) {
  if (name == nullptr || name[0] == '\0' || strnlen(name, kNameMax + 1) > kNameMax) return false;
  for (const char* p = name; *p; ++p) {
    if (*p == '/') return false;
  }
  return strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}

// The area's lock on a descriptor of its own (`how`: LOCK_EX to write,
// LOCK_SH to check on a writer), so that closing it unlocks; the kernel
// drops a killed writer's lock with its descriptors. -1 when unavailable.
inline int lockArea(int how) {
  const int fd = open(kPath, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  while (flock(fd, how) != 0) {
    if (errno != EINTR) {
      close(fd);
      return -1;
    }
  }
  return fd;
}

// Per process, per slot: the odd serial a dead writer left, so that later
// reads answer at once. No writer stores it again: the next starts above.
inline uint32_t& deadSerial(size_t slot) {
  static uint32_t dead[kSlots];
  return dead[slot];
}

inline uint64_t monotonicNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(t.tv_nsec);
}

// The odd serial a reader waits on, and since when.
struct OddWait {
  uint32_t seen = 0;  // even: none yet
  uint64_t since = 0;
};

// For a reader that found the serial `odd`: true to wait on, false when the
// writer is gone (or the lock cannot tell) and the slot has no whole value.
inline bool writerLives(const Area* area, const Slot* s, uint32_t odd, OddWait* wait) {
  uint32_t& dead = deadSerial(static_cast<size_t>(s - area->slot));
  if (__atomic_load_n(&dead, __ATOMIC_RELAXED) == odd) return false;
  const uint64_t now = monotonicNs();
  if (wait->seen != odd) {
    *wait = {odd, now};
    return true;
  }
  if (now - wait->since < kWriterWaitNs) return true;
  // Writers change a slot only under the lock: once this reader holds it, a
  // serial still odd has no writer left.
  const int held = lockArea(LOCK_SH);
  if (held < 0) return false;
  const bool gone = __atomic_load_n(&s->serial, __ATOMIC_ACQUIRE) == odd;
  close(held);
  if (gone) __atomic_store_n(&dead, odd, __ATOMIC_RELAXED);
  wait->seen = 0;
  return !gone;
}

// Copies the value into out (kValueMax + 1 bytes); false when unset.
inline bool read(const Area* area, const char* name, char* out) {
  if (area == nullptr || !validName(name)) return false;
  const Slot* s = probe(area, name);
  if (s == nullptr || !claimed(*s)) return false;
  uint64_t words[12];
  uint32_t length;
  OddWait wait;
  for (;;) {
    const uint32_t before = __atomic_load_n(&s->serial, __ATOMIC_ACQUIRE);
    if ((before & 1u) != 0) {
      if (!writerLives(area, s, before, &wait)) return false;
      sched_yield();  // a writer is between its two stores
      continue;
    }
    // Acquire loads, paired with the writer's release stores: a copy that
    // took any of a newer writer's words sees its odd serial below.
    length = __atomic_load_n(&s->length, __ATOMIC_ACQUIRE);
    for (size_t i = 0; i < 12; i++) words[i] = __atomic_load_n(&s->value[i], __ATOMIC_ACQUIRE);
    if (__atomic_load_n(&s->serial, __ATOMIC_RELAXED) == before) break;
  }
  if (length == kUnset) return false;
  if (length > kValueMax) length = kValueMax;
  memcpy(out, words, length);
  out[length] = '\0';
  return true;
}

// Stores `value` (nullptr: unset); the caller holds the area's lock. False
// for a bad name, a value too long, or a full area.
inline bool write(Area* area, const char* name, const char* value) {
  if (!validName(name)) return false;
  const size_t length = value == nullptr ? 0 : strnlen(value, kValueMax + 1);
  if (length > kValueMax) return false;
  Slot* s = const_cast<Slot*>(probe(area, name));
  if (s == nullptr) return false;
  if (!claimed(*s)) {
    if (value == nullptr) return true;  // unset already
    __atomic_store_n(&s->length, kUnset, __ATOMIC_RELAXED);
    const size_t n = strlen(name);
    for (size_t i = 1; i <= n; i++) __atomic_store_n(&s->name[i], name[i], __ATOMIC_RELAXED);
    __atomic_store_n(&s->name[0], name[0], __ATOMIC_RELEASE);
  }
  uint64_t words[12] = {};
  if (value != nullptr) memcpy(words, value, length);
  // An odd serial here was left by a writer killed between its stores:
  // start at the even one above it, so this write makes the slot whole.
  const uint32_t current = __atomic_load_n(&s->serial, __ATOMIC_RELAXED);
  const uint32_t serial = current + (current & 1u);
  __atomic_store_n(&s->serial, serial + 1, __ATOMIC_RELAXED);
  // Release stores publish the odd serial to a reader that copies any word.
  for (size_t i = 0; i < 12; i++) __atomic_store_n(&s->value[i], words[i], __ATOMIC_RELEASE);
  __atomic_store_n(&s->length, value == nullptr ? kUnset : static_cast<uint32_t>(length),
                   __ATOMIC_RELEASE);
  __atomic_store_n(&s->serial, serial + 2, __ATOMIC_RELEASE);
  return true;
}

// Calls `visit(name, value)` for every property that has a value.
template <typename Visit>
void forEach(const Area* area, Visit visit) {
  char value[kValueMax + 1];
  for (const Slot& s : area->slot) {
    if (claimed(s) && read(area, s.name, value)) visit(s.name, value);
  }
}

}  // namespace property_area
