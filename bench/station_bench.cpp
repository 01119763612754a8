// What a station meets, each figure beside a baseline of this machine taken
// in the same run: the bare pseudo-terminal and seqpacket round trips, a
// bare write for a log line, a floor program of the AT path's own shape
// (relay, reader, worker, the 200 ms wait) in alternating pairs with the
// phone, and a bare seqpacket echo server with a thread per connection over
// the same kept connections. The phone runs with its log as a user has it:
// standard error on a file and a transcript (--log). Runs inside
// sim/sandbox (scripts/bench); every latency is a sample set with its
// median and 99th percentile as counters (microseconds), so that
// scripts/bench can print them as one table.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <string.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <fstream>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ata/ataFactoryComm.h"
#include "ata/ata_msg.h"
#include "control/diag_control.h"
#include "control/log_capture.h"
#include "control/property_control.h"
#include "factory_sim/serial_relay.h"
#include "fd_util.h"
#include "services/customnv_service.h"
#include "services/qcrinvopt_service.h"
#include "station/factory_sim_process.h"
#include "utils/mmi_log.h"

namespace {

using sim_phone::Packet;


double nowUs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}


// Median and 99th percentile of the samples as counters, and the median
// as the iteration time.
void report(benchmark::State& state, std::vector<double> us, const char* prefix = "") {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  const double p50 = us[us.size() / 2];
  const double p99 = us[std::min(us.size() - 1, (us.size() * 99) / 100)];
  state.counters[std::string(prefix) + "p50_us"] = p50;
  state.counters[std::string(prefix) + "p99_us"] = p99;
  state.counters[std::string(prefix) + "samples"] = static_cast<double>(us.size());
}

// A 251 request for a group the dispatcher refuses, with a tag in its
// sub-command so that every reply can be matched to its request.
Packet refusedRequest(uint32_t tag) {
  Packet p = {75, 11, 251, 0, 0, 0, 5, 0};
  for (int i = 0; i < 4; i++) p.push_back(static_cast<uint8_t>(tag >> (8 * i)));
  p.insert(p.end(), {0, 0, 0, 0, 0});
  return p;
}

bool matches(const Packet& reply, const Packet& req) {
  // Error reply 19, then the request with error number 11 at offset 4.
  if (reply.size() != req.size() + 1 || reply[0] != 19) return false;
  return std::equal(req.begin() + 6, req.end(), reply.begin() + 7);
}

// ---- the machine's own round trips --------------------------------------

void BM_BarePtyRoundTrip(benchmark::State& state) {
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    state.SkipWithError("openpty");
    return;
  }
  struct termios tio;
  tcgetattr(slave, &tio);
  cfmakeraw(&tio);
  tcsetattr(slave, TCSANOW, &tio);
  std::vector<double> us;
  char c = 'x';
  for (auto _ : state) {
    const double t0 = nowUs();
    write_fully(master, &c, 1);
    read_fully(slave, &c, 1);
    write_fully(slave, &c, 1);
    read_fully(master, &c, 1);
    const double t = nowUs() - t0;
    us.push_back(t);
    state.SetIterationTime(t / 1e6);
  }
  report(state, us);
  close(master);
  close(slave);
}

void BM_BareSeqpacketRoundTrip(benchmark::State& state) {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0) {
    state.SkipWithError("socketpair");
    return;
  }
  std::thread echo([fd = sv[1]] {
    uint8_t buf[256];
    for (;;) {
      const ssize_t n = recv(fd, buf, sizeof(buf), 0);
      if (n <= 0) return;
      send(fd, buf, static_cast<size_t>(n), 0);
    }
  });
  std::vector<double> us;
  const Packet req = refusedRequest(1);
  uint8_t buf[256];
  for (auto _ : state) {
    const double t0 = nowUs();
    send(sv[0], req.data(), req.size(), 0);
    recv(sv[0], buf, sizeof(buf), 0);
    const double t = nowUs() - t0;
    us.push_back(t);
    state.SetIterationTime(t / 1e6);
  }
  report(state, us);
  shutdown(sv[0], SHUT_RDWR);
  echo.join();
  close(sv[0]);
  close(sv[1]);
}

// ---- the library in this process ----------------------------------------

ataFactoryComm* localHub() {
  static ataFactoryComm* hub = [] {
    sim_log::setEcho(false);
    sim_services::registerCustomNvService();
    sim_services::registerQcriNvOptService();
    return ataFactoryComm::instantiate();
  }();
  sim_log::clear();
  return hub;
}

void BM_Codec(benchmark::State& state) {
  const std::string line = "AT+QUERY=VERSION\r\n";
  for (auto _ : state) {
    ata_msg_t msg;
    std::string reply;
    ATA_format_cmd_string(msg, line);
    msg.msg = "P1_V1.0.0_20261201";
    msg.result = 0;
    ATA_result_process(&msg, reply);
    benchmark::DoNotOptimize(reply);
  }
}

void BM_Router(benchmark::State& state) {
  ataFactoryComm* hub = localHub();
  for (auto _ : state) {
    ata_msg_t msg;
    std::string reply;
    ATA_format_cmd_string(msg, "AT+QUERY=VERSION\r\n");
    hub->ata_callback(&msg);
    ATA_result_process(&msg, reply);
    benchmark::DoNotOptimize(reply);
  }
  sim_log::clear();
}

void BM_Diag251ThroughStandIn(benchmark::State& state) {
  localHub();
  std::vector<double> us;
  uint32_t tag = 0;
  for (auto _ : state) {
    const Packet req = refusedRequest(++tag);
    const double t0 = nowUs();
    sim_diag::Result r = sim_diag::request(req);
    const double t = nowUs() - t0;
    if (r.outcome != sim_diag::Outcome::kReply || !matches(r.reply, req)) {
      state.SkipWithError("reply does not match its request");
      return;
    }
    us.push_back(t);
    state.SetIterationTime(t / 1e6);
  }
  report(state, us);
  sim_log::clear();
}

// ---- log lines ------------------------------------------------------------

// Standard error on /dev/null while it lives, for the in-process lines:
// what is measured is the caller's cost, not the host's file system.
struct quiet_stderr {
  quiet_stderr() : saved(dup(STDERR_FILENO)) {
    unique_fd null(open_cloexec("/dev/null", O_WRONLY));
    dup2(null.get(), STDERR_FILENO);
  }
  ~quiet_stderr() {
    sim_log::flush();  // the log's writer is done with /dev/null
    dup2(saved, STDERR_FILENO);
    close(saved);
  }
  int saved;
};

constexpr const char* kLevelProperty = "persist.vendor.factory.log.level";

// The baseline of a written line: one write of a line of the same length
// to the same standard error.
void BM_BareWrite(benchmark::State& state) {
  static const char kLine[] = "I/factoryInterface_common(1): factoryInterface, bench(): value 42\n";
  quiet_stderr quiet;
  for (auto _ : state) {
    ssize_t n = write(STDERR_FILENO, kLine, sizeof(kLine) - 1);
    benchmark::DoNotOptimize(n);
  }
}

void logCase(benchmark::State& state, const char* threshold) {
  localHub();
  sim_props::set(kLevelProperty, threshold);
  sim_log::setEcho(true);
  {
    quiet_stderr quiet;
    for (auto _ : state) MMI_LOGI("value %d\n", 42);
  }
  sim_log::setEcho(false);
  sim_props::set(kLevelProperty, "-1");
  sim_log::clear();
}

void BM_LogLineDropped(benchmark::State& state) { logCase(state, "6"); }
void BM_LogLineWritten(benchmark::State& state) { logCase(state, "-1"); }

// ---- factory-sim ----------------------------------------------------------

long rssKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, 6, "VmRSS:") == 0) return strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

// The folder of the phones' transcripts, beside the binary: the build tree
// is writable inside the sandbox and seen by the host.
const std::string& logDir() {
  static const std::string dir = [] {
    char exe[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    std::string d = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string("./x");
    d = d.substr(0, d.rfind('/')) + "/phone-log.XXXXXX";
    return mkdtemp(d.data()) != nullptr ? d : std::string();
  }();
  return dir;
}

// A phone with its log as a user has it: standard error on a file and
// every line in a transcript, one of its own.
std::unique_ptr<sim_phone::factory_sim> startPhone(std::string* transcript = nullptr) {
  static int phones = 0;
  const std::string path = logDir() + "/phone" + std::to_string(++phones) + ".log";
  if (transcript != nullptr) *transcript = path;
  return std::make_unique<sim_phone::factory_sim>(std::vector<std::string>{"--app", "--log", path},
                                                  true);
}

// Removes the transcripts once the run is over.
void removeLogDir() {
  DIR* dir = opendir(logDir().c_str());
  if (dir == nullptr) return;
  while (struct dirent* e = readdir(dir)) {
    if (e->d_name[0] != '.') unlink((logDir() + "/" + e->d_name).c_str());
  }
  closedir(dir);
  rmdir(logDir().c_str());
}

// A fresh phone, before any benchmark has sent it anything.
void BM_FreshPhoneIdleMemory(benchmark::State& state) {
  for (auto _ : state) {
    std::unique_ptr<sim_phone::factory_sim> sim = startPhone();
    if (!sim->ready()) {
      state.SkipWithError("factory-sim not ready");
      return;
    }
    usleep(200000);  // let it settle after "ready"
    state.counters["rss_idle_kb"] = static_cast<double>(rssKb(sim->pid()));
    state.SetIterationTime(1e-3);
  }
}

// Runs before any other phone is up: each start uses the fixed serial port.
void BM_StartToReady(benchmark::State& state) {
  std::vector<double> us;
  for (auto _ : state) {
    const double t0 = nowUs();
    std::unique_ptr<sim_phone::factory_sim> sim = startPhone();
    const double t = nowUs() - t0;
    if (!sim->ready()) {
      state.SkipWithError("factory-sim not ready");
      return;
    }
    us.push_back(t);
    state.SetIterationTime(t / 1e6);
  }
  report(state, us);
}

sim_phone::factory_sim* sPhone = nullptr;
std::string sPhoneTranscript;

sim_phone::factory_sim& phone() {
  if (sPhone == nullptr) sPhone = startPhone(&sPhoneTranscript).release();
  return *sPhone;
}

const std::string kQuery = "AT+QUERY=VERSION\r\n";

// What the phone answers `line`: all that arrives within `windowMs`, well
// past the answer (a query's reply has no line end to wait for).
std::string learnReply(const std::string& line, int windowMs) {
  serial_test::pty_station& port = phone().atStation();
  if (!port.ok() || !port.send(line)) return "";
  return port.receive(windowMs);
}

// The reply to kQuery, learnt once.
const std::string& queryReply() {
  static const std::string reply = learnReply(kQuery, 1000);
  return reply;
}

// Writes the pieces `gapMs` apart and waits for as many bytes as `want`;
// the round trip in microseconds, or -1 when the reply was not `want`.
double exchange(serial_test::pty_station& port, const std::vector<std::string>& pieces, int gapMs,
                const std::string& want, int totalMs = 5000) {
  const double t0 = nowUs();
  for (size_t i = 0; i < pieces.size(); i++) {
    if (i > 0 && gapMs > 0) usleep(gapMs * 1000);
    port.send(pieces[i]);
  }
  const std::string reply = port.receive(totalMs, want.size());
  const double t = nowUs() - t0;
  return reply == want ? t : -1;
}

// The AT path without the library, in the same shape: the same relay
// between two terminal pairs, a reader with the port's settings that reads
// one chunk at a time, and for each AT line a worker of its own that waits
// up to 200 ms for a continuation (a newer line releases it after the same
// 20 ms pause) and writes a fixed reply. Its round trip is what the relay,
// the wake-ups and the waits cost.
class at_floor {
 public:
  explicit at_floor(std::string reply) : reply_(std::move(reply)) {
    path_ = "/tmp/at-floor." + std::to_string(getpid());
    if (!relay_.create(path_)) return;
    port_.reset(open_cloexec(path_.c_str(), O_RDWR | O_NOCTTY));
    if (!port_.ok()) return;
    struct termios tio;
    tcgetattr(port_.get(), &tio);
    cfmakeraw(&tio);
    tio.c_cc[VMIN] = 5;
    tio.c_cc[VTIME] = 20;
    tcsetattr(port_.get(), TCSANOW, &tio);
    reader_ = std::thread([this] { read(); });
    ok_ = relay_.probe(5000) && relay_.start();
  }
  ~at_floor() {
    relay_.stop();
    stop_ = true;
    port_.reset();
    if (reader_.joinable()) reader_.detach();  // a read on the closed port ends it
  }
  bool ok() const { return ok_; }
  const std::string& stationPath() const { return relay_.stationPath(); }

 private:
  struct line {
    std::mutex mu;
    std::condition_variable changed;
    bool complete = false;
  };

  static void complete(line* l) {
    std::lock_guard<std::mutex> hold(l->mu);
    l->complete = true;
    l->changed.notify_one();
  }

  void read() {
    char buf[8192];
    std::shared_ptr<line> pending;
    while (!stop_) {
      const ssize_t n = ::read(port_.get(), buf, sizeof(buf));
      if (n <= 0) {
        if (stop_ || (n < 0 && errno != EINTR)) return;
        continue;
      }
      const std::string text(buf, static_cast<size_t>(n));
      const bool open = pending != nullptr && !pending->complete;
      if (text.compare(0, 3, "AT+") == 0) {
        if (open) {
          complete(pending.get());
          usleep(20000);
        }
        pending = std::make_shared<line>();
        std::thread([fd = port_.get(), reply = reply_, l = pending] {
          std::unique_lock<std::mutex> hold(l->mu);
          l->changed.wait_until(hold,
                                std::chrono::steady_clock::now() + std::chrono::milliseconds(200),
                                [&] { return l->complete; });
          l->complete = true;
          hold.unlock();
          write_fully(fd, reply.data(), reply.size());
        }).detach();
      } else if (open) {
        if (text.find('\n') != std::string::npos) complete(pending.get());
      } else {
        write_fully(port_.get(), "\r\nOK\r\n", 6);
      }
    }
  }

  std::string reply_;
  std::string path_;
  serial_relay relay_;
  unique_fd port_;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  bool ok_ = false;
};

// One kind of line, in alternating pairs with the floor: the round trip,
// the floor's, and the library's own time, the phone's round trip less the
// floor's of the same pair.
void atCase(benchmark::State& state, const std::vector<std::string>& pieces, int gapMs) {
  if (!phone().ready() || queryReply().empty()) {
    state.SkipWithError("factory-sim does not answer");
    return;
  }
  std::string line;
  for (const std::string& p : pieces) line += p;
  const std::string want = line == kQuery ? queryReply() : learnReply(line, 3000);
  if (want.empty()) {
    state.SkipWithError("no reply to the line");
    return;
  }
  at_floor floor(want);
  if (!floor.ok()) {
    state.SkipWithError("the floor program does not answer");
    return;
  }
  serial_test::pty_station floorPort(floor.stationPath());
  std::vector<double> total, own, floorUs;
  for (auto _ : state) {
    const double t = exchange(phone().atStation(), pieces, gapMs, want);
    const double base = exchange(floorPort, pieces, gapMs, want);
    if (t < 0 || base < 0) {
      state.SkipWithError(t < 0 ? "wrong or missing reply" : "the floor program answered wrong");
      return;
    }
    total.push_back(t);
    floorUs.push_back(base);
    own.push_back(t - base);
    state.SetIterationTime(t / 1e6);
  }
  report(state, total);
  report(state, own, "own_");
  report(state, floorUs, "floor_");
}

void BM_AtQueryOneWrite(benchmark::State& state) { atCase(state, {kQuery}, 0); }

void BM_AtQueryTwoWrites(benchmark::State& state) { atCase(state, {"AT+QUERY=", "VERSION\r\n"}, 1); }

// "AT\r\n" is no AT-prefix line: answered "\r\nOK\r\n" once the port's read
// of fewer than five bytes times out.
void BM_AtLineUnderFiveBytes(benchmark::State& state) { atCase(state, {"AT\r\n"}, 0); }

// 100 lines written back to back: every one answered once, in order.
void BM_AtHundredLinesCloseTogether(benchmark::State& state) {
  if (!phone().ready() || queryReply().empty()) {
    state.SkipWithError("factory-sim does not answer");
    return;
  }
  std::string want;
  std::vector<std::string> lines;
  for (int i = 0; i < 100; i++) {
    lines.push_back(kQuery);
    want += queryReply();
  }
  for (auto _ : state) {
    const double t = exchange(phone().atStation(), lines, 0, want, 10000);
    state.counters["answered_right"] = t < 0 ? 0 : 100;
    if (t >= 0) state.SetIterationTime(t / 1e6);
    else state.SetIterationTime(10);
  }
}

// ---- diag over kept connections -------------------------------------------

// The battery capacity (6/2): a 251 request that crosses the facade to the
// profile's node.
const Packet kCapacityRequest = {75, 11, 251, 0, 0, 0, 6, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0};

bool isCapacityReply(const Packet& reply) {
  return reply.size() == 24 && std::equal(kCapacityRequest.begin(), kCapacityRequest.begin() + 12,
                                          reply.begin());
}

// A bare seqpacket echo server of the diag socket's shape: a listening
// socket at a path, a thread per connection that polls its socket beside a
// stop descriptor and answers each message with a copy.
class bare_echo_server {
 public:
  bare_echo_server() {
    path_ = "/tmp/bare-echo." + std::to_string(getpid());
    unlink(path_.c_str());
    listen_.reset(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    struct sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    strncpy(addr.sun_path, path_.c_str(), sizeof(addr.sun_path) - 1);
    if (bind(listen_.get(), reinterpret_cast<struct sockaddr*>(&addr), sizeof(addr)) != 0 ||
        listen(listen_.get(), 64) != 0)
      return;
    stop_.reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    accept_ = std::thread([this] { acceptLoop(); });
  }
  ~bare_echo_server() {
    uint64_t one = 1;
    ssize_t ignored = write(stop_.get(), &one, sizeof(one));
    (void)ignored;
    accept_.join();
    for (std::thread& t : connections_) t.join();
    unlink(path_.c_str());
  }
  const std::string& path() const { return path_; }

 private:
  void acceptLoop() {
    for (;;) {
      struct pollfd fds[2] = {{listen_.get(), POLLIN, 0}, {stop_.get(), POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents != 0) return;
      const int fd = accept4(listen_.get(), nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) connections_.emplace_back([this, fd] { serve(fd); });
    }
  }
  void serve(int fd) {
    std::vector<unsigned char> buf(65536);
    for (;;) {
      struct pollfd fds[2] = {{fd, POLLIN | POLLRDHUP, 0}, {stop_.get(), POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents != 0) break;
      const ssize_t n = recv(fd, buf.data(), buf.size(), MSG_DONTWAIT);
      if (n <= 0) {
        if (n < 0 && errno == EAGAIN) continue;
        break;
      }
      std::vector<unsigned char> reply(buf.begin(), buf.begin() + n);
      if (send(fd, reply.data(), reply.size(), MSG_NOSIGNAL) < 0) break;
    }
    close(fd);
  }

  std::string path_;
  unique_fd listen_;
  unique_fd stop_;
  std::thread accept_;
  std::vector<std::thread> connections_;
};

bare_echo_server& bareServer() {
  static bare_echo_server* server = new bare_echo_server;
  return *server;
}

// A station's kept connection: one request and its reply at a time.
class kept_link {
 public:
  explicit kept_link(const std::string& path) {
    fd_.reset(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    struct sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
    if (connect(fd_.get(), reinterpret_cast<struct sockaddr*>(&addr), sizeof(addr)) != 0)
      fd_.reset();
  }
  bool ok() const { return fd_.ok(); }
  Packet ask(const Packet& req) {
    Packet reply(65536);
    if (send(fd_.get(), req.data(), req.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(req.size()))
      return {};
    const ssize_t n = retry_eintr([&] { return recv(fd_.get(), reply.data(), reply.size(), 0); });
    reply.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return reply;
  }

 private:
  unique_fd fd_;
};

constexpr double kRunUs = 1e6;  // each run of a diag row lasts at least this

// One client, the phone and the bare server in alternation, for a second.
void BM_Diag62OneClient(benchmark::State& state) {
  if (!phone().ready()) {
    state.SkipWithError("factory-sim not ready");
    return;
  }
  kept_link phoneLink(phone().diagSocket());
  kept_link bareLink(bareServer().path());
  if (!phoneLink.ok() || !bareLink.ok() || !isCapacityReply(phoneLink.ask(kCapacityRequest))) {
    state.SkipWithError("no connection, or a wrong 6/2 reply");
    return;
  }
  std::vector<double> us, bare;
  for (auto _ : state) {
    const double start = nowUs();
    while (nowUs() - start < kRunUs) {
      double t0 = nowUs();
      const bool right = isCapacityReply(phoneLink.ask(kCapacityRequest));
      us.push_back(nowUs() - t0);
      t0 = nowUs();
      const bool echoed = bareLink.ask(kCapacityRequest) == kCapacityRequest;
      bare.push_back(nowUs() - t0);
      if (!right || !echoed) {
        state.SkipWithError("a wrong reply");
        return;
      }
    }
    state.SetIterationTime((nowUs() - start) / 1e6);
  }
  report(state, us);
  report(state, bare, "bare_");
}

// Requests per second of `clients` threads, each on a kept connection of
// its own to `path`, each sending requests one after another until `runUs`
// have passed (or `perClient` requests, when given); `wrong` counts the
// replies `check` refuses and `sent` the requests.
double throughput(const std::string& path, int clients, double runUs, long perClient,
                  bool (*check)(const Packet&), std::atomic<long>* wrong, long* sent) {
  std::vector<std::unique_ptr<kept_link>> links;
  for (int c = 0; c < clients; c++) links.push_back(std::make_unique<kept_link>(path));
  std::atomic<int> go{0};
  std::atomic<long> done{0};
  std::vector<std::thread> threads;
  double t0 = 0;
  for (int c = 0; c < clients; c++) {
    threads.emplace_back([&, c] {
      while (go.load() == 0) std::this_thread::yield();
      long n = 0;
      for (; perClient > 0 ? n < perClient : nowUs() - t0 < runUs; n++) {
        if (!check(links[c]->ask(kCapacityRequest))) (*wrong)++;
      }
      done += n;
    });
  }
  t0 = nowUs();
  go = 1;
  for (std::thread& t : threads) t.join();
  *sent = done.load();
  return *sent / ((nowUs() - t0) / 1e6);
}

bool isEcho(const Packet& reply) { return reply == kCapacityRequest; }

void BM_DiagClients(benchmark::State& state) {
  const int clients = static_cast<int>(state.range(0));
  if (!phone().ready()) {
    state.SkipWithError("factory-sim not ready");
    return;
  }
  for (auto _ : state) {
    std::atomic<long> wrong{0};
    long sent = 0;
    const double bare = throughput(bareServer().path(), clients, kRunUs, 0, isEcho, &wrong, &sent);
    const double rate =
        throughput(phone().diagSocket(), clients, kRunUs, 0, isCapacityReply, &wrong, &sent);
    state.SetIterationTime(sent / rate);
    state.counters["req_per_s"] = rate;
    state.counters["bare_req_per_s"] = bare;
    state.counters["unmatched"] = static_cast<double>(wrong.load());
  }
}

long fileBytes(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

// The bytes of the phone's transcript (FILE, FILE.1, ...) and their count.
long transcriptBytes(const std::string& path, int* files) {
  long total = 0;
  *files = 0;
  for (int n = 0;; n++) {
    const std::string name = n == 0 ? path : path + "." + std::to_string(n);
    if (access(name.c_str(), F_OK) != 0) break;
    total += fileBytes(name);
    ++*files;
  }
  return total;
}

// After 300 000 requests over kept connections: what the phone holds then,
// and what its log left on the disk (standard error's file and the
// transcript).
void BM_ResidentMemory(benchmark::State& state) {
  if (!phone().ready()) {
    state.SkipWithError("factory-sim not ready");
    return;
  }
  for (auto _ : state) {
    std::atomic<long> wrong{0};
    long sent = 0;
    const double t0 = nowUs();
    throughput(phone().diagSocket(), 8, 0, 300000 / 8, isCapacityReply, &wrong, &sent);
    state.SetIterationTime((nowUs() - t0) / 1e6);
    usleep(200000);  // the log's writer catches up
    int files = 0;
    state.counters["rss_after_kb"] = static_cast<double>(rssKb(phone().pid()));
    state.counters["requests"] = static_cast<double>(sent);
    state.counters["unmatched"] = static_cast<double>(wrong.load());
    state.counters["stderr_bytes"] = static_cast<double>(fileBytes(phone().logFile()));
    state.counters["transcript_bytes"] =
        static_cast<double>(transcriptBytes(sPhoneTranscript, &files));
    state.counters["transcript_files"] = files;
  }
}

int threadsOf(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, 8, "Threads:") == 0) return atoi(line.c_str() + 8);
  }
  return -1;
}

// 1500 connections held at once, each answered once, then closed: the
// phone's threads and memory while they are held, and its memory after.
void BM_HeldConnections(benchmark::State& state) {
  constexpr int kHeld = 1500;
  struct rlimit files;
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  if (!phone().ready() || files.rlim_cur < kHeld + 100) {
    state.SkipWithError("factory-sim not ready, or too few descriptors");
    return;
  }
  for (auto _ : state) {
    const double t0 = nowUs();
    state.counters["threads_idle"] = threadsOf(phone().pid());
    state.counters["rss_before_kb"] = static_cast<double>(rssKb(phone().pid()));
    std::vector<std::unique_ptr<kept_link>> links;
    int wrong = 0;
    for (int i = 0; i < kHeld; i++) {
      links.push_back(std::make_unique<kept_link>(phone().diagSocket()));
      if (!isCapacityReply(links.back()->ask(kCapacityRequest))) wrong++;
    }
    state.counters["threads_held"] = threadsOf(phone().pid());
    state.counters["rss_held_kb"] = static_cast<double>(rssKb(phone().pid()));
    links.clear();
    usleep(500000);  // the phone sees every close
    state.counters["rss_closed_kb"] = static_cast<double>(rssKb(phone().pid()));
    state.counters["unmatched"] = wrong;
    state.SetIterationTime((nowUs() - t0) / 1e6);
  }
}

}  // namespace

BENCHMARK(BM_BarePtyRoundTrip)->UseManualTime()->Iterations(2000);
BENCHMARK(BM_BareSeqpacketRoundTrip)->UseManualTime()->Iterations(2000);
BENCHMARK(BM_FreshPhoneIdleMemory)->UseManualTime()->Iterations(1);
BENCHMARK(BM_BareWrite);
BENCHMARK(BM_LogLineDropped);
BENCHMARK(BM_LogLineWritten);
BENCHMARK(BM_Codec);
BENCHMARK(BM_Router);
BENCHMARK(BM_Diag251ThroughStandIn)->UseManualTime()->Iterations(2000);
BENCHMARK(BM_StartToReady)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AtQueryOneWrite)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AtQueryTwoWrites)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AtLineUnderFiveBytes)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AtHundredLinesCloseTogether)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Diag62OneClient)->UseManualTime()->Iterations(1);
BENCHMARK(BM_DiagClients)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(15)->Arg(32)->UseManualTime()
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResidentMemory)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeldConnections)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (getenv("SIM_ROOT") == nullptr || access("/sim/commands.log", F_OK) != 0) {
    fprintf(stderr, "refusing to run outside sim/sandbox\n");
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (sPhone != nullptr) sPhone->stop();
  removeLogDir();
  // The in-process hub and services live until the process ends.
  _exit(0);
}
