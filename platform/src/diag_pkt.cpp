// Diag library stand-in, packet side: dispatch tables, reply buffers and the
// station's inject control. Requests run on a pool of library threads that
// grows while all are busy, so handlers of different rows may run at the
// same time, as on the phone, without a thread started per request.
#include <diagpkt.h>
#include <log/log.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "control/diag_control.h"

namespace {

constexpr const char* kTag = "Diag_Lib";
constexpr size_t kMaxPacket = 65535;

struct Row {
  uint16_t subsys;
  uint16_t first;
  uint16_t last;
  diagpkt_handler_fn handler;
};

constexpr size_t kMaxRows = 64;

// Never destroyed: detached request threads may outlive main(). Rows are
// added once at start and read by every request without a lock: a row is
// filled before the count that publishes it.
struct PktState {
  std::mutex mu;  // registrations and buffers allocated off a request thread
  Row rows[kMaxRows];
  std::atomic<size_t> rowCount{0};
  std::unordered_map<void*, size_t> buffers;  // reply buffers not yet sent
  std::atomic<int> failAllocs{0};
};

PktState& state() {
  static PktState* s = new PktState;
  return *s;
}

// Reply buffers handed out to the handler running on this thread; those it
// does not return are released when it returns. Each request thread keeps
// its own, so requests of different clients share no lock.
struct Allocation {
  void* p;
  size_t length;
};
thread_local std::vector<Allocation>* tAllocs = nullptr;

void* allocBuffer(size_t length) {
  void* p = calloc(1, length);
  if (p == nullptr) return nullptr;
  if (tAllocs != nullptr) {
    tAllocs->push_back({p, length});
    return p;
  }
  PktState& s = state();
  std::lock_guard<std::mutex> lock(s.mu);
  s.buffers[p] = length;
  return p;
}

// Takes a buffer back from the handlers; false when the library never
// handed it out (or it was already taken).
bool takeBuffer(void* p, sim_diag::Packet* bytes) {
  size_t length = 0;
  bool found = false;
  if (tAllocs != nullptr) {
    for (Allocation& a : *tAllocs) {
      if (a.p == p) {
        length = a.length;
        a.p = nullptr;
        found = true;
        break;
      }
    }
  }
  if (!found) {
    PktState& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    auto it = s.buffers.find(p);
    if (it == s.buffers.end()) return false;
    length = it->second;
    s.buffers.erase(it);
  }
  if (bytes != nullptr) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    bytes->assign(b, b + length);
  }
  free(p);
  return true;
}

diagpkt_handler_fn findHandler(const sim_diag::Packet& req) {
  if (req.size() < 4 || req[0] != DIAG_CMD_SUBSYS) return nullptr;
  uint16_t code = static_cast<uint16_t>(req[2] | (req[3] << 8));
  PktState& s = state();
  const size_t count = s.rowCount.load(std::memory_order_acquire);
  for (size_t i = 0; i < count; i++) {
    const Row& r = s.rows[i];
    if (r.subsys == req[1] && r.first <= code && code <= r.last) return r.handler;
  }
  return nullptr;
}

// Runs the request through the tables; false when the handler gave no reply.
bool dispatch(const sim_diag::Packet& req, sim_diag::Packet* reply) {
  diagpkt_handler_fn handler = findHandler(req);
  if (handler == nullptr) {
    reply->clear();
    reply->push_back(DIAG_CMD_BAD_COMMAND);
    reply->insert(reply->end(), req.begin(), req.end());
    return true;
  }
  // The handler gets a private copy: refusals write into the request.
  std::vector<uint8_t> copy(req.begin(), req.end());
  copy.push_back(0);
  std::vector<Allocation> allocs;
  std::vector<Allocation>* outer = tAllocs;  // a handler may make a request itself
  tAllocs = &allocs;
  void* out = handler(copy.data(), static_cast<uint16_t>(req.size()));
  bool replied = false;
  if (out != nullptr) {
    replied = takeBuffer(out, reply);
    if (!replied) {
      __android_log_print(ANDROID_LOG_ERROR, kTag,
                          "handler of 0x%02x%02x returned a packet not allocated here", req[3],
                          req[2]);
    }
  }
  for (const Allocation& a : allocs) {
    if (a.p != nullptr) free(a.p);
  }
  tAllocs = outer;
  return replied;
}

// One request on the pool: `run` calls the handler, `done` hands its reply
// to the waiting station once the thread counts as idle again, so requests
// one after another keep using the same thread.
struct PoolJob {
  std::function<void()> run;
  std::function<void()> done;
};

// Threads that run requests; idle ones wait for the next. Never destroyed:
// the threads live until the process ends.
struct RequestPool {
  std::mutex mu;
  std::condition_variable ready;
  std::deque<PoolJob> jobs;
  size_t idle = 0;
};

RequestPool& pool() {
  static RequestPool* p = new RequestPool;
  return *p;
}

void poolWorker() {
  RequestPool& p = pool();
  std::unique_lock<std::mutex> lock(p.mu);
  p.idle++;
  for (;;) {
    p.ready.wait(lock, [&] { return !p.jobs.empty(); });
    p.idle--;
    PoolJob job = std::move(p.jobs.front());
    p.jobs.pop_front();
    lock.unlock();
    job.run();
    lock.lock();
    p.idle++;
    lock.unlock();
    job.done();
    lock.lock();
  }
}

// A handler that blocks holds its thread, so one more starts whenever the
// queued jobs outnumber the idle threads.
void runOnPool(PoolJob job) {
  RequestPool& p = pool();
  std::lock_guard<std::mutex> lock(p.mu);
  p.jobs.push_back(std::move(job));
  if (p.jobs.size() > p.idle) {
    std::thread(poolWorker).detach();
  } else {
    p.ready.notify_one();
  }
}

struct Pending {
  std::mutex mu;
  std::condition_variable cv;
  bool done = false;
  bool replied = false;
  sim_diag::Packet reply;
};

}  // namespace

extern "C" void diagpkt_tbl_reg(const diagpkt_table* table) {
  if (table == nullptr || (table->count > 0 && table->rows == nullptr) ||
      table->cmd_code != DIAGPKT_SUBSYS_TABLE_CODE) {
    __android_log_print(ANDROID_LOG_ERROR, kTag, "diagpkt_tbl_reg: table refused");
    return;
  }
  PktState& s = state();
  std::lock_guard<std::mutex> lock(s.mu);
  size_t count = s.rowCount.load(std::memory_order_relaxed);
  for (uint16_t i = 0; i < table->count; i++) {
    if (count == kMaxRows) {
      __android_log_print(ANDROID_LOG_ERROR, kTag, "diagpkt_tbl_reg: no room for more rows");
      break;
    }
    const diagpkt_table_row& r = table->rows[i];
    s.rows[count++] = {table->subsys_id, r.first_code, r.last_code, r.handler};
    s.rowCount.store(count, std::memory_order_release);
  }
}

extern "C" void* diagpkt_subsys_alloc(uint16_t subsys_id, uint16_t cmd_code, unsigned int length) {
  if (length < 4 || length > kMaxPacket) return nullptr;
  std::atomic<int>& failing = state().failAllocs;
  for (int n = failing.load(); n > 0;) {
    if (failing.compare_exchange_weak(n, n - 1)) return nullptr;
  }
  uint8_t* p = static_cast<uint8_t*>(allocBuffer(length));
  if (p == nullptr) return nullptr;
  p[0] = DIAG_CMD_SUBSYS;
  p[1] = static_cast<uint8_t>(subsys_id);
  p[2] = static_cast<uint8_t>(cmd_code & 0xFF);
  p[3] = static_cast<uint8_t>(cmd_code >> 8);
  return p;
}

extern "C" void* diagpkt_err_rsp(uint8_t code, const void* req_pkt, uint16_t req_len) {
  size_t body = req_pkt != nullptr ? req_len : 0;
  uint8_t* p = static_cast<uint8_t*>(allocBuffer(1 + body));
  if (p == nullptr) return nullptr;
  p[0] = code;
  if (body > 0) memcpy(p + 1, req_pkt, body);
  return p;
}

namespace sim_diag {

Result request(const Packet& req, int timeoutMs) {
  if (req.size() > kMaxPacket) return {Outcome::kTooLong, {}};
  auto pending = std::make_shared<Pending>();
  auto reply = std::make_shared<Packet>();
  auto replied = std::make_shared<bool>(false);
  runOnPool({[req, reply, replied] { *replied = dispatch(req, reply.get()); },
             [pending, reply, replied] {
               std::lock_guard<std::mutex> lock(pending->mu);
               pending->replied = *replied;
               pending->reply.swap(*reply);
               pending->done = true;
               pending->cv.notify_all();
             }});
  std::unique_lock<std::mutex> lock(pending->mu);
  if (!pending->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                            [&] { return pending->done; })) {
    return {Outcome::kTimeout, {}};
  }
  if (!pending->replied) return {Outcome::kNoReply, {}};
  return {Outcome::kReply, pending->reply};
}

Result serve(const Packet& req) {
  if (req.size() > kMaxPacket) return {Outcome::kTooLong, {}};
  Result r{Outcome::kNoReply, {}};
  if (dispatch(req, &r.reply)) r.outcome = Outcome::kReply;
  return r;
}

void failNextAlloc(int count) { state().failAllocs.store(count < 0 ? 0 : count); }

}  // namespace sim_diag
