#pragma once
// Little-endian fields at any alignment, as the diag packets, the custom-NV
// frames and the modem NV items carry them, read and written byte by byte
// so the host's own byte order never matters.
#include <stddef.h>
#include <stdint.h>

#include <type_traits>

// The unsigned or signed integer of sizeof(T) bytes at `p`.
template <typename T>
inline T le_load(const void* p) {
  static_assert(std::is_integral<T>::value, "integer fields only");
  using U = typename std::make_unsigned<T>::type;
  const auto* b = static_cast<const uint8_t*>(p);
  U v = 0;
  for (size_t i = sizeof(T); i-- > 0;) v = static_cast<U>((v << 8) | b[i]);
  return static_cast<T>(v);
}

template <typename T>
inline void le_store(void* p, T value) {
  static_assert(std::is_integral<T>::value, "integer fields only");
  using U = typename std::make_unsigned<T>::type;
  auto* b = static_cast<uint8_t*>(p);
  U v = static_cast<U>(value);
  for (size_t i = 0; i < sizeof(T); ++i, v = static_cast<U>(v >> 8)) b[i] = static_cast<uint8_t>(v);
}
