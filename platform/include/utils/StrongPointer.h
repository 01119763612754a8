/*
 * Keeps an object alive by pairing an incStrong() on taking a pointer with a decStrong() on
 * letting it go. The count lives in the object, so several sp built from one raw pointer share it.
 * Copies add a reference, while moves hand the existing one over and empty the source.
 */
#pragma once
// sp<T>: strong reference to a reference-counted object. T provides
// incStrong(const void*) and decStrong(const void*) (RefBase does).
#include <cstddef>
#include <functional>
#include <utility>

namespace android {

template <typename T>
class wp;

template <typename T>
class sp {
 public:
  sp() : m_ptr(nullptr) {}
  sp(std::nullptr_t) : m_ptr(nullptr) {}
  sp(T* other) : m_ptr(other) {
    if (m_ptr) m_ptr->incStrong(this);
  }
  sp(const sp<T>& other) : m_ptr(other.m_ptr) {
    if (m_ptr) m_ptr->incStrong(this);
  }
  sp(sp<T>&& other) noexcept : m_ptr(other.m_ptr) { other.m_ptr = nullptr; }
  template <typename U>
  sp(U* other) : m_ptr(other) {
    if (m_ptr) m_ptr->incStrong(this);
  }
  template <typename U>
  sp(const sp<U>& other) : m_ptr(other.m_ptr) {
    if (m_ptr) m_ptr->incStrong(this);
  }
  template <typename U>
  sp(sp<U>&& other) noexcept : m_ptr(other.m_ptr) {
    other.m_ptr = nullptr;
  }
  ~sp() {
    if (m_ptr) m_ptr->decStrong(this);
  }

  template <typename... Args>
  static sp<T> make(Args&&... args) {
    // The constructor of sp takes the first reference on the new object.
    return sp<T>(new T(std::forward<Args>(args)...));
  }

  sp& operator=(const sp<T>& other) {
    T* old = m_ptr;
    // The new reference is taken before the old one goes. On self-assignment with a count of 1 it
    // runs 1, 2, 1; the other order would reach 0 and delete the object.
    if (other.m_ptr) other.m_ptr->incStrong(this);
    m_ptr = other.m_ptr;
    if (old) old->decStrong(this);
    return *this;
  }
  sp& operator=(sp<T>&& other) noexcept {
    // Without this test a self-move would null m_ptr and drop the reference.
    if (this != &other) {
      T* old = m_ptr;
      m_ptr = other.m_ptr;
      other.m_ptr = nullptr;
      if (old) old->decStrong(this);
    }
    return *this;
  }
  sp& operator=(T* other) {
    T* old = m_ptr;
    if (other) other->incStrong(this);
    m_ptr = other;
    if (old) old->decStrong(this);
    return *this;
  }
  sp& operator=(std::nullptr_t) {
    clear();
    return *this;
  }
  template <typename U>
  sp& operator=(const sp<U>& other) {
    // The raw-pointer assignment takes a reference of its own, so other keeps its count.
    return *this = static_cast<T*>(other.m_ptr);
  }

  void clear() {
    T* old = m_ptr;
    // Emptied before the release, because decStrong() may run a destructor that reaches this sp
    // again.
    m_ptr = nullptr;
    if (old) old->decStrong(this);
  }

  T& operator*() const { return *m_ptr; }
  // There is no null check, so test an sp that may be empty first.
  T* operator->() const { return m_ptr; }
  T* get() const { return m_ptr; }
  explicit operator bool() const { return m_ptr != nullptr; }

  // Adopts a reference that was already taken (wp::promote).
  void force_set(T* other) { m_ptr = other; }

 private:
  // Each sp<U> is a separate class, and the converting members read its m_ptr.
  template <typename U>
  friend class sp;
  template <typename U>
  friend class wp;
  T* m_ptr;
};

template <typename T, typename U>
bool operator==(const sp<T>& a, const sp<U>& b) {
  return a.get() == b.get();
}
template <typename T, typename U>
bool operator!=(const sp<T>& a, const sp<U>& b) {
  return a.get() != b.get();
}
template <typename T, typename U>
bool operator==(const sp<T>& a, const U* b) {
  return a.get() == b;
}
template <typename T, typename U>
bool operator!=(const sp<T>& a, const U* b) {
  return a.get() != b;
}
// nullptr has no pointee type from which the const U* overload could deduce U, hence these
// overloads.
template <typename T>
bool operator==(const sp<T>& a, std::nullptr_t) {
  return a.get() == nullptr;
}
template <typename T>
bool operator!=(const sp<T>& a, std::nullptr_t) {
  return a.get() != nullptr;
}
template <typename T>
bool operator==(std::nullptr_t, const sp<T>& a) {
  return a.get() == nullptr;
}
template <typename T>
bool operator!=(std::nullptr_t, const sp<T>& a) {
  return a.get() != nullptr;
}
template <typename T, typename U>
bool operator<(const sp<T>& a, const sp<U>& b) {
  // std::less orders unrelated addresses consistently, which a plain < does not promise, so an sp
  // can be a key in a std::map.
  return std::less<const void*>()(a.get(), b.get());
}

}  // namespace android
