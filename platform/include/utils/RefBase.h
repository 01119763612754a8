#pragma once
// Reference counting of libutils: an object derived from RefBase lives while
// it has strong references (sp<T>); its count block lives while it has weak
// references (wp<T>), so a weak reference can always ask whether the object
// is still there (wp::promote).
#include <stdint.h>

#include <atomic>
#include <cstddef>

#include <utils/StrongPointer.h>

namespace android {

class RefBase {
 public:
  void incStrong(const void* id) const;
  void decStrong(const void* id) const;
  // Takes a strong reference only when the object is still alive.
  bool tryIncStrong(const void* id) const;
  int32_t getStrongCount() const;

  class weakref_type {
   public:
    RefBase* refBase() const;
    void incWeak(const void* id);
    void decWeak(const void* id);
    // Takes a strong reference unless the last one has already gone.
    bool attemptIncStrong(const void* id);
    int32_t getWeakCount() const;
  };

  weakref_type* createWeak(const void* id) const;
  weakref_type* getWeakRefs() const;

 protected:
  RefBase();
  virtual ~RefBase();

  enum { FIRST_INC_STRONG = 0x0001 };

  // Called once, when the first strong reference is taken.
  virtual void onFirstRef();
  // Called when the last strong reference goes, just before the object is deleted.
  virtual void onLastStrongRef(const void* id);
  // Asked when a weak reference is promoted on an object that never had a
  // strong reference; true lets the promotion succeed.
  virtual bool onIncStrongAttempted(uint32_t flags, const void* id);
  // Called when the last weak reference of an object that never had a strong
  // reference goes, just before the object is deleted.
  virtual void onLastWeakRef(const void* id);

 private:
  friend class weakref_type;
  class weakref_impl;

  RefBase(const RefBase&) = delete;
  RefBase& operator=(const RefBase&) = delete;

  weakref_impl* const mRefs;
};

// A lighter count for objects that never need weak references.
template <class T>
class LightRefBase {
 public:
  LightRefBase() : mCount(0) {}
  void incStrong(const void*) const { mCount.fetch_add(1, std::memory_order_relaxed); }
  void decStrong(const void*) const {
    if (mCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      delete static_cast<const T*>(this);
    }
  }
  int32_t getStrongCount() const { return mCount.load(std::memory_order_relaxed); }

 protected:
  ~LightRefBase() {}

 private:
  mutable std::atomic<int32_t> mCount;
};

template <typename T>
class wp {
 public:
  typedef RefBase::weakref_type weakref_type;

  wp() : m_ptr(nullptr), m_refs(nullptr) {}
  wp(std::nullptr_t) : wp() {}
  wp(T* other) : m_ptr(other), m_refs(other ? other->createWeak(this) : nullptr) {}
  wp(const wp<T>& other) : m_ptr(other.m_ptr), m_refs(other.m_refs) {
    if (m_ptr) m_refs->incWeak(this);
  }
  wp(wp<T>&& other) noexcept : m_ptr(other.m_ptr), m_refs(other.m_refs) {
    other.m_ptr = nullptr;
    other.m_refs = nullptr;
  }
  wp(const sp<T>& other) : wp(other.get()) {}
  template <typename U>
  wp(U* other) : m_ptr(other), m_refs(other ? other->createWeak(this) : nullptr) {}
  template <typename U>
  wp(const sp<U>& other) : wp(static_cast<T*>(other.get())) {}
  template <typename U>
  wp(const wp<U>& other) : m_ptr(other.m_ptr), m_refs(other.m_refs) {
    if (m_ptr) m_refs->incWeak(this);
  }
  ~wp() {
    if (m_ptr) m_refs->decWeak(this);
  }

  wp& operator=(const wp<T>& other) {
    if (other.m_ptr) other.m_refs->incWeak(this);
    if (m_ptr) m_refs->decWeak(this);
    m_ptr = other.m_ptr;
    m_refs = other.m_refs;
    return *this;
  }
  wp& operator=(wp<T>&& other) noexcept {
    if (this != &other) {
      if (m_ptr) m_refs->decWeak(this);
      m_ptr = other.m_ptr;
      m_refs = other.m_refs;
      other.m_ptr = nullptr;
      other.m_refs = nullptr;
    }
    return *this;
  }
  wp& operator=(const sp<T>& other) { return *this = wp<T>(other); }
  wp& operator=(T* other) { return *this = wp<T>(other); }
  wp& operator=(std::nullptr_t) {
    clear();
    return *this;
  }

  // A strong reference when the object is still alive, empty otherwise.
  sp<T> promote() const {
    sp<T> result;
    if (m_ptr && m_refs->attemptIncStrong(&result)) result.force_set(m_ptr);
    return result;
  }

  void clear() {
    if (m_ptr) {
      m_refs->decWeak(this);
      m_ptr = nullptr;
      m_refs = nullptr;
    }
  }

  // The pointer itself; the object may already be gone.
  T* unsafe_get() const { return m_ptr; }
  weakref_type* get_refs() const { return m_refs; }

  bool operator==(const wp<T>& o) const { return m_ptr == o.m_ptr; }
  bool operator!=(const wp<T>& o) const { return m_ptr != o.m_ptr; }
  bool operator==(const T* o) const { return m_ptr == o; }
  bool operator!=(const T* o) const { return m_ptr != o; }
  bool operator==(std::nullptr_t) const { return m_ptr == nullptr; }
  bool operator!=(std::nullptr_t) const { return m_ptr != nullptr; }

 private:
  template <typename U>
  friend class wp;
  T* m_ptr;
  weakref_type* m_refs;
};

}  // namespace android
