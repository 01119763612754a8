#pragma once
// The phone's property area: one shared file of fixed slots that every
// process maps and reads without a system call. A slot holds a name, written
// once before the slot is published, and a value guarded by its serial
// number: odd while a writer changes it, raised by two for every change, so
// a reader that sees the same even serial before and after its copy has a
// whole value. Writers take the file's lock; readers take none.
//
// Used by the property stand-in and by the sandbox that seeds the area and
// serves getprop and setprop; depends on the C library alone.
#include <sched.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace property_area {

constexpr const char* kPath = "/dev/__properties__";
constexpr uint32_t kMagic = 0x504f5250;  // "PROP"
constexpr uint32_t kSlots = 1024;
constexpr size_t kNameMax = 151;   // characters, without the terminator
constexpr size_t kValueMax = 91;   // PROPERTY_VALUE_MAX - 1
constexpr uint32_t kUnset = 0xffffffffu;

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

// Copies the value into out (kValueMax + 1 bytes); false when unset.
inline bool read(const Area* area, const char* name, char* out) {
  if (area == nullptr || !validName(name)) return false;
  const Slot* s = probe(area, name);
  if (s == nullptr || !claimed(*s)) return false;
  uint64_t words[12];
  uint32_t length;
  for (;;) {
    const uint32_t before = __atomic_load_n(&s->serial, __ATOMIC_ACQUIRE);
    if ((before & 1u) != 0) {
      sched_yield();  // a writer is between its two stores
      continue;
    }
    length = __atomic_load_n(&s->length, __ATOMIC_RELAXED);
    for (size_t i = 0; i < 12; i++) words[i] = __atomic_load_n(&s->value[i], __ATOMIC_RELAXED);
    __atomic_thread_fence(__ATOMIC_ACQUIRE);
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
  const uint32_t serial = __atomic_load_n(&s->serial, __ATOMIC_RELAXED);
  __atomic_store_n(&s->serial, serial + 1, __ATOMIC_RELAXED);
  __atomic_thread_fence(__ATOMIC_RELEASE);
  for (size_t i = 0; i < 12; i++) __atomic_store_n(&s->value[i], words[i], __ATOMIC_RELAXED);
  __atomic_store_n(&s->length, value == nullptr ? kUnset : static_cast<uint32_t>(length),
                   __ATOMIC_RELAXED);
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
