// libutils reference counting. The strong count starts at a sentinel so the
// first strong reference can be told apart (onFirstRef) and a weak reference
// to an object that never had one can still be promoted.
#include <utils/RefBase.h>

namespace android {

namespace {
constexpr int32_t kInitialStrong = 1 << 28;
}

class RefBase::weakref_impl : public RefBase::weakref_type {
 public:
  explicit weakref_impl(RefBase* base) : mStrong(kInitialStrong), mWeak(0), mBase(base) {}

  std::atomic<int32_t> mStrong;
  std::atomic<int32_t> mWeak;
  RefBase* const mBase;
};

RefBase::RefBase() : mRefs(new weakref_impl(this)) {}

RefBase::~RefBase() {
  int32_t strong = mRefs->mStrong.load(std::memory_order_acquire);
  if (strong == kInitialStrong) {
    // Destroyed without ever being shared. Weak references that remain keep
    // the count block and must never promote again.
    if (mRefs->mWeak.load(std::memory_order_acquire) == 0) {
      delete mRefs;
    } else {
      mRefs->mStrong.store(0, std::memory_order_release);
    }
  }
  // Otherwise the last strong reference deleted us; the weak reference it
  // still holds frees the count block.
}

void RefBase::incStrong(const void* id) const {
  mRefs->incWeak(id);
  int32_t c = mRefs->mStrong.fetch_add(1, std::memory_order_relaxed);
  if (c != kInitialStrong) return;
  mRefs->mStrong.fetch_sub(kInitialStrong, std::memory_order_relaxed);
  const_cast<RefBase*>(this)->onFirstRef();
}

void RefBase::decStrong(const void* id) const {
  weakref_impl* refs = mRefs;
  // acq_rel rather than release plus a fence: same ordering, and
  // ThreadSanitizer follows it.
  int32_t c = refs->mStrong.fetch_sub(1, std::memory_order_acq_rel);
  if (c == 1) {
    RefBase* self = const_cast<RefBase*>(this);
    self->onLastStrongRef(id);
    delete self;
  }
  refs->decWeak(id);
}

bool RefBase::tryIncStrong(const void* id) const { return mRefs->attemptIncStrong(id); }

int32_t RefBase::getStrongCount() const {
  int32_t c = mRefs->mStrong.load(std::memory_order_relaxed);
  return c == kInitialStrong ? 0 : c;
}

RefBase::weakref_type* RefBase::createWeak(const void* id) const {
  mRefs->incWeak(id);
  return mRefs;
}

RefBase::weakref_type* RefBase::getWeakRefs() const { return mRefs; }

void RefBase::onFirstRef() {}
void RefBase::onLastStrongRef(const void*) {}
bool RefBase::onIncStrongAttempted(uint32_t flags, const void*) {
  return (flags & FIRST_INC_STRONG) != 0;
}
void RefBase::onLastWeakRef(const void*) {}

RefBase* RefBase::weakref_type::refBase() const {
  return static_cast<const weakref_impl*>(this)->mBase;
}

void RefBase::weakref_type::incWeak(const void*) {
  static_cast<weakref_impl*>(this)->mWeak.fetch_add(1, std::memory_order_relaxed);
}

void RefBase::weakref_type::decWeak(const void* id) {
  weakref_impl* impl = static_cast<weakref_impl*>(this);
  int32_t c = impl->mWeak.fetch_sub(1, std::memory_order_acq_rel);
  if (c != 1) return;
  if (impl->mStrong.load(std::memory_order_relaxed) == kInitialStrong) {
    // Never shared: whoever owns the object deletes it, and the block with it.
    impl->mBase->onLastWeakRef(id);
    return;
  }
  delete impl;
}

bool RefBase::weakref_type::attemptIncStrong(const void* id) {
  weakref_impl* impl = static_cast<weakref_impl*>(this);
  incWeak(id);
  bool asked = false;
  int32_t c = impl->mStrong.load(std::memory_order_relaxed);
  for (;;) {
    if (c == kInitialStrong) {
      if (!asked) {
        asked = true;
        if (!impl->mBase->onIncStrongAttempted(FIRST_INC_STRONG, id)) break;
      }
      if (impl->mStrong.compare_exchange_weak(c, 1, std::memory_order_relaxed)) {
        impl->mBase->onFirstRef();
        return true;
      }
    } else if (c > 0) {
      if (impl->mStrong.compare_exchange_weak(c, c + 1, std::memory_order_relaxed)) return true;
    } else {
      break;
    }
  }
  decWeak(id);
  return false;
}

int32_t RefBase::weakref_type::getWeakCount() const {
  return static_cast<const weakref_impl*>(this)->mWeak.load(std::memory_order_relaxed);
}

}  // namespace android
