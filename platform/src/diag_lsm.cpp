// Diag library stand-in, connection side: Diag_LSM_Init, the logging mode and
// the callback channel. Packets sent on the channel are answered by the
// modem (diag_modem.cpp) or a test's responder, and every answer reaches the
// registered callback on the library's one callback thread.
#include <diag_lsm.h>
#include <log/log.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "control/diag_control.h"
#include "diag_modem.h"

namespace {

constexpr int kMaxPacket = 65535;
// Packets sent on the channel that are kept for tests, the latest ones.
constexpr size_t kSentKept = 1024;

// Never destroyed: the callback thread lives until the process ends.
struct LsmState {
  std::mutex mu;
  int failInits = 0;
  int initCalls = 0;
  bool connected = false;
  std::vector<int> modes;
  diag_callback_fn callback = nullptr;
  void* context = nullptr;
  int registrations = 0;
  std::deque<sim_diag::Packet> sent;
  sim_diag::Responder responder;

  std::condition_variable jobsReady;
  std::deque<std::function<void()>> jobs;
  bool threadStarted = false;
};

LsmState& state() {
  static LsmState* s = new LsmState;
  return *s;
}

void callbackLoop() {
  LsmState& s = state();
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(s.mu);
      s.jobsReady.wait(lock, [&] { return !s.jobs.empty(); });
      job = std::move(s.jobs.front());
      s.jobs.pop_front();
    }
    job();
  }
}

void post(std::function<void()> job) {
  LsmState& s = state();
  std::lock_guard<std::mutex> lock(s.mu);
  if (!s.threadStarted) {
    std::thread(callbackLoop).detach();
    s.threadStarted = true;
  }
  s.jobs.push_back(std::move(job));
  s.jobsReady.notify_one();
}

// Runs on the callback thread; nullopt when no callback is registered.
std::optional<int> callCallback(sim_diag::Packet packet) {
  diag_callback_fn cb;
  void* ctx;
  {
    LsmState& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    cb = s.callback;
    ctx = s.context;
  }
  if (cb == nullptr) return std::nullopt;
  packet.push_back(0);  // a callback that reads one byte too far stays in bounds
  return cb(packet.data(), static_cast<int>(packet.size() - 1), ctx);
}

}  // namespace

extern "C" bool Diag_LSM_Init(void* /*env*/) {
  LsmState& s = state();
  std::lock_guard<std::mutex> lock(s.mu);
  s.initCalls++;
  if (s.failInits > 0) {
    s.failInits--;
    return false;
  }
  s.connected = true;
  return true;
}

extern "C" void diag_register_callback(diag_callback_fn callback, void* context) {
  LsmState& s = state();
  std::lock_guard<std::mutex> lock(s.mu);
  s.callback = callback;
  s.context = context;
  s.registrations++;
}

extern "C" int diag_callback_send_data(int /*proc*/, unsigned char* buf, int len) {
  if (buf == nullptr || len < 1 || len > kMaxPacket) return -1;
  sim_diag::Packet request(buf, buf + len);
  sim_diag::Responder responder;
  {
    LsmState& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    if (s.sent.size() >= kSentKept) s.sent.pop_front();
    s.sent.push_back(request);
    responder = s.responder;
  }
  post([request, responder] {
    std::vector<sim_diag::Packet> answers =
        responder ? responder(request) : diag_modem::answer(request);
    for (sim_diag::Packet& a : answers) {
      if (!a.empty()) callCallback(std::move(a));
    }
  });
  return 0;
}

extern "C" void diag_switch_logging(int mode, void* /*params*/) {
  LsmState& s = state();
  std::lock_guard<std::mutex> lock(s.mu);
  s.modes.push_back(mode);
}

namespace sim_diag {

void failInit(int count) {
  LsmState& s = state();
  std::lock_guard<std::mutex> lock(s.mu);
  s.failInits = count < 0 ? 0 : count;
}

int initCalls() {
  LsmState& s = state();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.initCalls;
}

bool connected() {
  LsmState& s = state();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.connected;
}

std::vector<int> loggingModes() {
  LsmState& s = state();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.modes;
}

int callbackRegistrations() {
  LsmState& s = state();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.registrations;
}

void* callbackContext() {
  LsmState& s = state();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.context;
}

std::vector<Packet> sentPackets() {
  LsmState& s = state();
  std::lock_guard<std::mutex> lock(s.mu);
  return std::vector<Packet>(s.sent.begin(), s.sent.end());
}

void clearSentPackets() {
  LsmState& s = state();
  std::lock_guard<std::mutex> lock(s.mu);
  s.sent.clear();
}

void setResponder(Responder responder) {
  LsmState& s = state();
  std::lock_guard<std::mutex> lock(s.mu);
  s.responder = std::move(responder);
}

std::optional<int> deliver(const Packet& packet) {
  auto result = std::make_shared<std::promise<std::optional<int>>>();
  std::future<std::optional<int>> done = result->get_future();
  post([result, packet] { result->set_value(callCallback(packet)); });
  return done.get();
}

}  // namespace sim_diag
