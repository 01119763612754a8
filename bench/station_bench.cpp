// What a station meets, measured beside the bare pseudo-terminal and
// seqpacket round trips of this machine: the codec and the router in
// process, a diag request through the diag library stand-in, and
// factory-sim over its AT port and diag socket. Runs inside sim/sandbox
// (scripts/bench); every latency is a sample set with its median and 99th
// percentile as counters (microseconds), so that scripts/bench can print them
// as one table.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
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
#include "fd_util.h"
#include "services/customnv_service.h"
#include "services/qcrinvopt_service.h"
#include "station/factory_sim_process.h"

namespace {

using sim_phone::Packet;

// The waits the serial reader must keep (continuation of a line, the
// port's two seconds between bytes for a read under five bytes).
constexpr double kContinuationMs = 200;
constexpr double kShortReadMs = 2000;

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

// ---- factory-sim ----------------------------------------------------------

long rssKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, 6, "VmRSS:") == 0) return strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

// Runs before any other phone is up: each start uses the fixed serial port.
void BM_StartToReady(benchmark::State& state) {
  std::vector<double> us;
  for (auto _ : state) {
    const double t0 = nowUs();
    sim_phone::factory_sim sim({"--app"});
    const double t = nowUs() - t0;
    if (!sim.ready()) {
      state.SkipWithError("factory-sim not ready");
      return;
    }
    us.push_back(t);
    state.SetIterationTime(t / 1e6);
  }
  report(state, us);
}

sim_phone::factory_sim* sPhone = nullptr;

sim_phone::factory_sim& phone() {
  if (sPhone == nullptr) sPhone = new sim_phone::factory_sim({"--app"});
  return *sPhone;
}

const std::string kQuery = "AT+QUERY=VERSION\r\n";

// The reply to kQuery, learnt once with a quiet-time read.
const std::string& queryReply() {
  static const std::string reply = phone().at(kQuery);
  return reply;
}

// Writes the pieces `gapMs` apart and waits for as many bytes as `want`;
// the round trip in microseconds, or -1 when the reply was not `want`.
double exchange(const std::vector<std::string>& pieces, int gapMs, const std::string& want,
                int totalMs = 5000) {
  serial_test::pty_station& port = phone().atStation();
  const double t0 = nowUs();
  for (size_t i = 0; i < pieces.size(); i++) {
    if (i > 0 && gapMs > 0) usleep(gapMs * 1000);
    port.send(pieces[i]);
  }
  const std::string reply = port.receive(totalMs, want.size());
  const double t = nowUs() - t0;
  return reply == want ? t : -1;
}

// One kind of line: the round trip, and the library's own time beyond the
// waits the reader must keep for it.
void atCase(benchmark::State& state, const std::vector<std::string>& pieces, int gapMs,
            double fixedMs) {
  if (!phone().ready() || queryReply().empty()) {
    state.SkipWithError("factory-sim does not answer");
    return;
  }
  std::string line;
  for (const std::string& p : pieces) line += p;
  const std::string want = line == kQuery ? queryReply() : phone().at(line, 400, 5000);
  if (want.empty()) {
    state.SkipWithError("no reply to the line");
    return;
  }
  std::vector<double> total, own;
  for (auto _ : state) {
    const double t = exchange(pieces, gapMs, want);
    if (t < 0) {
      state.SkipWithError("wrong or missing reply");
      return;
    }
    total.push_back(t);
    own.push_back(t - fixedMs * 1000 - (pieces.size() - 1) * gapMs * 1000.0);
    state.SetIterationTime(t / 1e6);
  }
  report(state, total);
  report(state, own, "own_");
  state.counters["fixed_ms"] = fixedMs;
}

void BM_AtQueryOneWrite(benchmark::State& state) { atCase(state, {kQuery}, 0, kContinuationMs); }

void BM_AtQueryTwoWrites(benchmark::State& state) {
  atCase(state, {"AT+QUERY=", "VERSION\r\n"}, 1, 0);
}

// "AT\r\n" is no AT-prefix line: answered "\r\nOK\r\n" once the port's read
// of fewer than five bytes times out.
void BM_AtLineUnderFiveBytes(benchmark::State& state) { atCase(state, {"AT\r\n"}, 0, kShortReadMs); }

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
    const double t = exchange(lines, 0, want, 10000);
    state.counters["answered_right"] = t < 0 ? 0 : 100;
    if (t >= 0) state.SetIterationTime(t / 1e6);
    else state.SetIterationTime(10);
  }
}

// Clients on connections of their own, each sending tagged requests and
// matching every reply; requests per second over all clients.
void BM_DiagClients(benchmark::State& state) {
  const int clients = static_cast<int>(state.range(0));
  constexpr int kPerClient = 400;
  if (!phone().ready()) {
    state.SkipWithError("factory-sim not ready");
    return;
  }
  for (auto _ : state) {
    std::atomic<int> wrong{0};
    const double t0 = nowUs();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; c++) {
      threads.emplace_back([c, &wrong] {
        for (int i = 0; i < kPerClient; i++) {
          const Packet req = refusedRequest(static_cast<uint32_t>(c << 16 | i));
          if (!matches(phone().diag(req), req)) wrong++;
        }
      });
    }
    for (std::thread& t : threads) t.join();
    const double t = nowUs() - t0;
    state.SetIterationTime(t / 1e6);
    state.counters["req_per_s"] = clients * kPerClient / (t / 1e6);
    state.counters["unmatched"] = wrong.load();
  }
}

void BM_ResidentMemory(benchmark::State& state) {
  if (!phone().ready()) {
    state.SkipWithError("factory-sim not ready");
    return;
  }
  for (auto _ : state) {
    const long idle = rssKb(phone().pid());
    const double t0 = nowUs();
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < 8; c++) {
      threads.emplace_back([c, &wrong] {
        for (int i = 0; i < 100000 / 8; i++) {
          const Packet req = refusedRequest(static_cast<uint32_t>(c << 20 | i));
          if (!matches(phone().diag(req), req)) wrong++;
        }
      });
    }
    for (std::thread& t : threads) t.join();
    state.SetIterationTime((nowUs() - t0) / 1e6);
    state.counters["rss_idle_kb"] = static_cast<double>(idle);
    state.counters["rss_after_kb"] = static_cast<double>(rssKb(phone().pid()));
    state.counters["unmatched"] = wrong.load();
  }
}

}  // namespace

BENCHMARK(BM_BarePtyRoundTrip)->UseManualTime()->Iterations(2000);
BENCHMARK(BM_BareSeqpacketRoundTrip)->UseManualTime()->Iterations(2000);
BENCHMARK(BM_Codec);
BENCHMARK(BM_Router);
BENCHMARK(BM_Diag251ThroughStandIn)->UseManualTime()->Iterations(2000);
BENCHMARK(BM_StartToReady)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AtQueryOneWrite)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AtQueryTwoWrites)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AtLineUnderFiveBytes)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AtHundredLinesCloseTogether)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiagClients)->Arg(1)->Arg(8)->Arg(32)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResidentMemory)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (getenv("SIM_ROOT") == nullptr || access("/sim/commands.log", F_OK) != 0) {
    fprintf(stderr, "refusing to run outside sim/sandbox\n");
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (sPhone != nullptr) sPhone->stop();
  // The in-process hub and services live until the process ends.
  _exit(0);
}
