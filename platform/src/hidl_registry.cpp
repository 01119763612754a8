// In-process HIDL runtime: the service registry, object liveness and death
// notices. Everything lives in state that is built on first use and never
// destroyed, since the library's load-time globals look services up before
// main() and death threads may still run at exit.
#include <android/hidl/base/1.0/IBase.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "control/hidl_control.h"

namespace android {
namespace hardware {
namespace details {

using ::android::hidl::base::V1_0::IBase;

class hidl_node {
 public:
  struct Link {
    // Weak references, so a death link keeps neither its recipient nor the service alive.
    wp<hidl_death_recipient> recipient;
    uint64_t cookie;
    wp<IBase> who;
  };

  // Every call asks alive and failNext, so they are read without the lock
  // that guards the links: callers on many threads share no lock per call.
  std::mutex lock;
  std::atomic<bool> alive{true};
  std::atomic<int> failNext{0};
  int refuseLinks = 0;
  std::vector<Link> links;
};

namespace {

using Key = std::pair<std::string, std::string>;

// A service that is to appear later. `atLookup` is an absolute value of the key's lookup counter,
// not a number of lookups still to go.
struct Pending {
  sp<IBase> service;
  int atLookup;
};

// `lock` guards the three maps and `deathLock` only the threads. Where locks nest, the order is
// the registry, then an object's node pointer, then the node itself.
struct Runtime {
  std::mutex lock;
  std::map<Key, sp<IBase>> services;
  std::map<Key, int> lookups;
  std::map<Key, Pending> pending;

  std::mutex deathLock;
  std::vector<std::thread> deathThreads;
};

Runtime& runtime() {
  static Runtime* r = new Runtime;
  return *r;
}

// Runs with no registry or node lock held, so a recipient may look up, register or link again from
// serviceDied. Recipients that are already gone are skipped.
void deliver(std::vector<hidl_node::Link> links) {
  for (auto& link : links) {
    sp<hidl_death_recipient> recipient = link.recipient.promote();
    if (recipient != nullptr) recipient->serviceDied(link.cookie, link.who);
  }
}

}  // namespace

bool hidl_begin_call(const hidl_node_ptr& node, Status* failure) {
  if (!node->alive.load()) {
    *failure = Status::fromStatusT(DEAD_OBJECT);
    return false;
  }
  for (int n = node->failNext.load(); n > 0;) {
    if (node->failNext.compare_exchange_weak(n, n - 1)) {
      *failure = Status::fromStatusT(FAILED_TRANSACTION);
      return false;
    }
  }
  return true;
}

// Linking the same recipient twice makes two links, and each is notified with its own cookie. A
// dead node takes no links, since its notices have already been handed out.
bool hidl_link(const hidl_node_ptr& node, const sp<hidl_death_recipient>& recipient,
               uint64_t cookie, IBase* who) {
  if (recipient == nullptr) return false;
  std::lock_guard<std::mutex> guard(node->lock);
  if (!node->alive) return false;
  if (node->refuseLinks > 0) {
    --node->refuseLinks;
    return false;
  }
  node->links.push_back({recipient, cookie, wp<IBase>(who)});
  return true;
}

bool hidl_unlink(const hidl_node_ptr& node, const sp<hidl_death_recipient>& recipient) {
  std::lock_guard<std::mutex> guard(node->lock);
  bool found = false;
  for (auto it = node->links.begin(); it != node->links.end();) {
    // Compares addresses only, without promoting, and removes every link of the recipient whatever
    // its cookie.
    if (it->recipient.unsafe_get() == recipient.get()) {
      it = node->links.erase(it);
      found = true;
    } else {
      ++it;
    }
  }
  return found;
}

bool hidl_alive(const hidl_node_ptr& node) { return node->alive.load(); }

sp<IBase> hidl_lookup(const char* descriptor, const std::string& instance) {
  Runtime& r = runtime();
  Key key(descriptor, instance);
  std::lock_guard<std::mutex> guard(r.lock);
  // Misses count too, since pending services are timed by this counter. If three lookups were made
  // and the service was set for the second one after them, atLookup is 5: the fourth finds nothing
  // and the fifth files the service and returns it.
  int count = ++r.lookups[key];
  auto pending = r.pending.find(key);
  if (pending != r.pending.end() && count >= pending->second.atLookup) {
    r.services[key] = pending->second.service;
    r.pending.erase(pending);
  }
  auto found = r.services.find(key);
  return found == r.services.end() ? nullptr : found->second;
}

status_t hidl_register(const sp<IBase>& service, const char* descriptor,
                       const std::string& instance) {
  if (service == nullptr) return BAD_VALUE;
  // Must come before filing, or a killed object would be found by lookups while its calls still
  // fail as dead.
  service->hidlRenewIfDead();
  Runtime& r = runtime();
  std::lock_guard<std::mutex> guard(r.lock);
  Key key(descriptor, instance);
  // A direct registration cancels a pending one, which would otherwise replace this service at a
  // later lookup.
  r.pending.erase(key);
  r.services[key] = service;
  return OK;
}

}  // namespace details
}  // namespace hardware

namespace hidl {
namespace base {
namespace V1_0 {

using ::android::hardware::Return;
using ::android::hardware::details::hidl_node;
using ::android::hardware::details::hidl_node_ptr;

// The node is made on first use under the object's own lock, so concurrent first callers get the
// same one.
hidl_node_ptr IBase::hidlNode() const {
  std::lock_guard<std::mutex> guard(mNodeLock);
  if (!mNode) mNode = std::make_shared<hidl_node>();
  return mNode;
}

// Swaps in a new node instead of reviving the old one, so holders of the old node still see it
// dead. Links and scripted failures start empty.
void IBase::hidlRenewIfDead() {
  std::lock_guard<std::mutex> guard(mNodeLock);
  if (mNode && !::android::hardware::details::hidl_alive(mNode)) mNode = std::make_shared<hidl_node>();
}

Return<bool> IBase::linkToDeath(const sp<::android::hardware::hidl_death_recipient>& recipient,
                                uint64_t cookie) {
  return ::android::hardware::details::hidl_link(hidlNode(), recipient, cookie, this);
}

Return<bool> IBase::unlinkToDeath(const sp<::android::hardware::hidl_death_recipient>& recipient) {
  return ::android::hardware::details::hidl_unlink(hidlNode(), recipient);
}

Return<void> IBase::ping() { return ::android::hardware::Void(); }

}  // namespace V1_0
}  // namespace base
}  // namespace hidl
}  // namespace android

namespace sim_hidl {

using ::android::hardware::details::hidl_node;
using ::android::hardware::details::hidl_node_ptr;
using ::android::hardware::details::runtime;

namespace {

using Key = std::pair<std::string, std::string>;

}  // namespace

// The object stays alive and no death notice goes out; the lookup count is kept as well.
void unregisterService(const std::string& descriptor, const std::string& instance) {
  auto& r = runtime();
  std::lock_guard<std::mutex> guard(r.lock);
  r.services.erase(Key(descriptor, instance));
  r.pending.erase(Key(descriptor, instance));
}

void registerAtLookup(const sp<IBase>& service, const std::string& descriptor,
                      const std::string& instance, int n) {
  if (service == nullptr) return;
  service->hidlRenewIfDead();
  auto& r = runtime();
  std::lock_guard<std::mutex> guard(r.lock);
  Key key(descriptor, instance);
  // Any service already filed is removed, so lookups before the chosen one find nothing. An n
  // below 1 counts as 1, the very next lookup.
  r.services.erase(key);
  r.pending[key] = {service, r.lookups[key] + (n < 1 ? 1 : n)};
}

int lookupCount(const std::string& descriptor, const std::string& instance) {
  auto& r = runtime();
  std::lock_guard<std::mutex> guard(r.lock);
  // find is used because operator[] would add an entry for a key that was only asked about.
  auto found = r.lookups.find(Key(descriptor, instance));
  return found == r.lookups.end() ? 0 : found->second;
}

// Marks the node dead, takes the object out of the registry and then sends the notices, so a
// recipient that looks the name up again does not get the dead object.
void kill(const sp<IBase>& object, bool wait) {
  if (object == nullptr) return;
  hidl_node_ptr node = object->hidlNode();
  std::vector<hidl_node::Link> links;
  {
    std::lock_guard<std::mutex> guard(node->lock);
    // A second kill returns at once, even with `wait`, and does not wait for the notices of the
    // first.
    if (!node->alive) return;
    node->alive = false;
    // Taken in the same locked step as the death mark: a link is either in this batch or refused,
    // and none is notified twice.
    links.swap(node->links);
  }
  auto& r = runtime();
  {
    // The dead object leaves the registry wherever it was filed.
    std::lock_guard<std::mutex> guard(r.lock);
    for (auto it = r.services.begin(); it != r.services.end();) {
      // Matching by node removes the object under each name it was filed with. If it was renewed
      // and registered again in the meantime, it has another node and stays.
      if (it->second->hidlNode() == node) {
        it = r.services.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Notices run on a thread of their own even with `wait`, so recipients are not called on the
  // thread that kills.
  std::thread notifier(::android::hardware::details::deliver, std::move(links));
  if (wait) {
    notifier.join();
    return;
  }
  std::lock_guard<std::mutex> guard(r.deathLock);
  // Kept for waitForDeathNotices to join; destroying a std::thread that is still joinable would
  // end the process.
  r.deathThreads.push_back(std::move(notifier));
}

void killService(const std::string& descriptor, const std::string& instance, bool wait) {
  // The reference is copied out and the lock released first, because kill takes the same
  // non-recursive mutex and would deadlock.
  sp<IBase> object;
  {
    auto& r = runtime();
    std::lock_guard<std::mutex> guard(r.lock);
    auto found = r.services.find(Key(descriptor, instance));
    if (found != r.services.end()) object = found->second;
  }
  kill(object, wait);
}

void waitForDeathNotices() {
  std::vector<std::thread> threads;
  {
    auto& r = runtime();
    std::lock_guard<std::mutex> guard(r.deathLock);
    // Swapped out before joining, so a recipient that kills another object can still file its
    // thread. Threads filed after this point are left for the next call.
    threads.swap(r.deathThreads);
  }
  for (auto& t : threads) t.join();
}

void failNextCalls(const sp<IBase>& object, int count) {
  if (object == nullptr || count <= 0) return;
  object->hidlNode()->failNext.fetch_add(count);
}

void refuseNextLinks(const sp<IBase>& object, int count) {
  if (object == nullptr || count <= 0) return;
  hidl_node_ptr node = object->hidlNode();
  std::lock_guard<std::mutex> guard(node->lock);
  node->refuseLinks += count;
}

bool isAlive(const sp<IBase>& object) {
  // Null counts as not alive, while an object without a node gets one here and is alive.
  return object != nullptr && ::android::hardware::details::hidl_alive(object->hidlNode());
}

size_t linkCount(const sp<IBase>& object) {
  if (object == nullptr) return 0;
  hidl_node_ptr node = object->hidlNode();
  std::lock_guard<std::mutex> guard(node->lock);
  // Links whose recipient is gone still count until unlinked; after a kill the count is 0, since
  // the links were taken out.
  return node->links.size();
}

}  // namespace sim_hidl
