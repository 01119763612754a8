// factory-sim: the phone's host processes on the simulated phone. Run it
// inside sim/sandbox (scripts/sim does). It serves the AT command service on
// a pseudo-terminal that any serial program can open, and the diag service
// on a Unix domain socket, until SIGINT or SIGTERM.
//
//   factory-sim [--app] [--at-link PATH] [--diag-socket PATH] [--root-link PATH]
//               [--log FILE] [--log-level V|D|I|W|E]
//
// --app           registers the test application of the profile's "/app.json"
// --at-link PATH  a symbolic link to the station's terminal
// --diag-socket   where the diag socket is made (default: beside the binary)
// --root-link     a symbolic link to the phone's root as the host reaches it
// --log FILE      every log line to FILE, rotated at a size
// --log-level     the lowest level echoed to standard error (default W)
#include <android/log.h>
#include <limits.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ata/ataFactoryComm.h"
#include "ata/ata_msg.h"
#include "bsp/bspFactoryComm.h"
#include "conf/interfaceConf.h"
#include "control/diag_control.h"
#include "control/hidl_control.h"
#include "control/log_capture.h"
#include "fd_util.h"
#include "factory_sim/demo_app.h"
#include "factory_sim/diag_socket.h"
#include "factory_sim/serial_relay.h"
#include "services/customnv_service.h"
#include "services/factory_interface_service.h"
#include "services/light_service.h"
#include "services/qcrinvopt_service.h"
#include "services/sensors_service.h"

namespace {

constexpr int kProbeTimeoutMs = 20000;
constexpr int kDiagTimeoutMs = 5000;
// The transcript holds at most four files of 8 MB: FILE and FILE.1 to FILE.3.
constexpr size_t kTranscriptFileBytes = 8 << 20;
constexpr int kTranscriptOlderFiles = 3;

// logcat's level letters.
const struct {
  const char* letter;
  int prio;
} kLogLevels[] = {
    {"V", ANDROID_LOG_VERBOSE}, {"D", ANDROID_LOG_DEBUG}, {"I", ANDROID_LOG_INFO},
    {"W", ANDROID_LOG_WARN},    {"E", ANDROID_LOG_ERROR},
};

struct options {
  bool app = false;
  std::string atLink;
  std::string diagSocket;
  std::string rootLink;
  std::string logFile;
  // A person at the terminal sees warnings and errors; the transcript and
  // --log-level give the rest.
  int echoLevel = ANDROID_LOG_WARN;
};

constexpr const char kUsage[] =
    "usage: factory-sim [--app] [--at-link PATH] [--diag-socket PATH] [--root-link PATH]\n"
    "                   [--log FILE] [--log-level V|D|I|W|E]\n"
    "Plays the phone inside sim/sandbox (scripts/sim starts it there).\n"
    "  --app               register the test application of the profile's /app.json\n"
    "  --at-link PATH      a symbolic link to the station's end of the AT port\n"
    "  --diag-socket PATH  the diag socket (default: diag.sock beside the binary)\n"
    "  --root-link PATH    a symbolic link to the phone's root while it runs\n"
    "  --log FILE          every log line, with time, level, tag and thread, to FILE;\n"
    "                      at 8 MB it moves to FILE.1 (FILE.1 to FILE.2, up to FILE.3)\n"
    "  --log-level L       the lowest level echoed to standard error: V verbose, D debug,\n"
    "                      I info, W warning (default), E error\n"
    "  --help              this text\n";

bool parseLevel(const std::string& letter, int* prio) {
  for (const auto& l : kLogLevels) {
    if (letter == l.letter) {
      *prio = l.prio;
      return true;
    }
  }
  return false;
}

enum class parsed { kRun, kHelp, kWrong };

// A wrong option is named on standard error.
parsed parse(int argc, char** argv, options* opt) {
  const struct {
    const char* name;
    std::string options::*path;
  } kPathOptions[] = {
      {"--at-link", &options::atLink},
      {"--diag-socket", &options::diagSocket},
      {"--root-link", &options::rootLink},
      {"--log", &options::logFile},
  };
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") return parsed::kHelp;
    if (a == "--app") {
      opt->app = true;
      continue;
    }
    if (a == "--log-level") {
      if (i + 1 >= argc || !parseLevel(argv[i + 1], &opt->echoLevel)) {
        fprintf(stderr, "factory-sim: --log-level needs one of V D I W E\n");
        return parsed::kWrong;
      }
      i++;
      continue;
    }
    bool known = false;
    for (const auto& p : kPathOptions) {
      if (a != p.name) continue;
      if (i + 1 >= argc) {
        fprintf(stderr, "factory-sim: %s needs a path\n", p.name);
        return parsed::kWrong;
      }
      opt->*p.path = argv[++i];
      known = true;
    }
    if (!known) {
      fprintf(stderr, "factory-sim: unknown option %s\n", a.c_str());
      return parsed::kWrong;
    }
  }
  return parsed::kRun;
}

// The phone's fixed device paths are the host's own outside the sandbox.
bool insideSandbox() {
  const char* flag = getenv("SIM_ROOT");
  return flag != nullptr && strcmp(flag, "1") == 0 && access("/sim/commands.log", F_OK) == 0;
}

std::string parentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The phone's own file systems (its root, /tmp, /dev) are private to the
// sandbox; what a station outside opens must lie on a folder bound in from
// the host (the build trees, --bind folders).
bool hostCanSee(const std::string& path) {
  struct stat dir;
  if (stat(parentOf(path).c_str(), &dir) != 0) return false;
  for (const char* own : {"/", "/dev", "/dev/shm"}) {
    struct stat st;
    if (stat(own, &st) == 0 && st.st_dev == dir.st_dev) return false;
  }
  return true;
}

// A link left by a phone that still runs leads to its terminal; a link whose
// phone ended leads nowhere.
bool linkOfRunningPhone(const std::string& link) {
  struct stat st;
  return lstat(link.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && stat(link.c_str(), &st) == 0;
}

// A socket someone still accepts on belongs to a phone that runs.
bool socketOfRunningPhone(const std::string& path) {
  struct sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof(addr.sun_path)) return false;
  memcpy(addr.sun_path, path.data(), path.size());
  unique_fd probe(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
  return probe.ok() &&
         connect(probe.get(), reinterpret_cast<struct sockaddr*>(&addr), sizeof(addr)) == 0;
}

// Refuses what would act on the host or take over another phone's paths.
bool checkPlace(const options& opt) {
  if (!insideSandbox()) {
    fprintf(stderr,
            "factory-sim: refusing to run outside sim/sandbox: it writes the phone's fixed "
            "device paths (start it with scripts/sim)\n");
    return false;
  }
  const struct {
    const char* option;
    const std::string& path;
  } kPaths[] = {{"--at-link", opt.atLink},
                 {"--diag-socket", opt.diagSocket},
                 {"--root-link", opt.rootLink},
                 {"--log", opt.logFile}};
  for (const auto& p : kPaths) {
    if (p.path.empty() || hostCanSee(p.path)) continue;
    fprintf(stderr,
            "factory-sim: %s %s: the host cannot see %s, a folder of the phone's own; choose "
            "one in the build tree or a folder given to --bind (scripts/sim --bind DIR, "
            "sim/sandbox --bind DIR)\n",
            p.option, p.path.c_str(), parentOf(p.path).c_str());
    return false;
  }
  if (!opt.atLink.empty() && linkOfRunningPhone(opt.atLink)) {
    fprintf(stderr, "factory-sim: --at-link %s: the AT port of a phone that still runs\n",
            opt.atLink.c_str());
    return false;
  }
  if (socketOfRunningPhone(opt.diagSocket)) {
    fprintf(stderr, "factory-sim: %s: the diag socket of a phone that still runs\n",
            opt.diagSocket.c_str());
    return false;
  }
  return true;
}

// Beside the binary: the build folder is writable inside the sandbox and
// visible at the same path outside.
std::string defaultDiagSocket() {
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  if (n <= 0) return "/tmp/factory-sim.diag";
  exe[n] = '\0';
  std::string dir(exe);
  size_t slash = dir.rfind('/');
  dir = slash == std::string::npos ? "." : dir.substr(0, slash);
  return dir + "/diag.sock";
}

// `path` from the directory factory-sim was started in.
std::string absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof(cwd)) == nullptr) return path;
  return std::string(cwd) + "/" + path;
}

// Replaces an old link, never a file of another kind.
bool makeLink(const std::string& target, const std::string& link) {
  struct stat st;
  if (lstat(link.c_str(), &st) == 0) {
    if (!S_ISLNK(st.st_mode)) {
      fprintf(stderr, "factory-sim: %s exists and is no link\n", link.c_str());
      return false;
    }
    unlink(link.c_str());
  }
  if (symlink(target.c_str(), link.c_str()) != 0) {
    fprintf(stderr, "factory-sim: link %s: %s\n", link.c_str(), strerror(errno));
    return false;
  }
  return true;
}

// A later phone may have taken the link over; its link stays.
void unlinkOwnLink(const std::string& link, const std::string& target) {
  char now[PATH_MAX];
  const ssize_t n = readlink(link.c_str(), now, sizeof(now));
  if (n >= 0 && target.compare(0, std::string::npos, now, static_cast<size_t>(n)) == 0)
    unlink(link.c_str());
}

// The phone's sensors hardware module, unless the profile brings its own.
void installSensorsModule() {
  static const char kModule[] = "/vendor/lib64/hw/sensors.default.so";
  struct stat st;
  if (lstat(kModule, &st) == 0 && !S_ISLNK(st.st_mode)) return;
  mkdir("/vendor/lib64", 0755);
  mkdir("/vendor/lib64/hw", 0755);
  makeLink(SIM_SENSORS_MODULE, kModule);
}

// Each diag connection a station holds is a descriptor: as many as the
// system lets this process have.
void raiseDescriptorLimit() {
  struct rlimit files;
  if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == files.rlim_max) return;
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
}

// Runs on a diag worker. A reply later than the station's
// deadline is dropped, as the station has stopped waiting for it.
bool answerDiag(const std::vector<unsigned char>& request, std::vector<unsigned char>* reply) {
  const auto start = std::chrono::steady_clock::now();
  sim_diag::Result r = sim_diag::serve(request);
  if (r.outcome != sim_diag::Outcome::kReply ||
      std::chrono::steady_clock::now() - start > std::chrono::milliseconds(kDiagTimeoutMs))
    return false;
  reply->swap(r.reply);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  options opt;
  switch (parse(argc, argv, &opt)) {
    case parsed::kHelp:
      fputs(kUsage, stdout);
      return 0;
    case parsed::kWrong:
      fputs(kUsage, stderr);
      return 2;
    case parsed::kRun:
      break;
  }
  if (opt.diagSocket.empty()) opt.diagSocket = defaultDiagSocket();
  // A phone's host processes run in the root directory, where the library's
  // relative kernel paths ("proc/meminfo") name the kernel files.
  opt.atLink = absolute(opt.atLink);
  opt.diagSocket = absolute(opt.diagSocket);
  opt.rootLink = absolute(opt.rootLink);
  opt.logFile = absolute(opt.logFile);
  sim_log::setEchoLevel(opt.echoLevel);
  if (!checkPlace(opt)) return 1;
  std::string logError;
  if (!opt.logFile.empty() && !sim_log::setTranscript(opt.logFile, kTranscriptFileBytes,
                                                      kTranscriptOlderFiles, &logError)) {
    fprintf(stderr, "factory-sim: --log %s\n", logError.c_str());
    return 1;
  }
  if (chdir("/") != 0) {
    fprintf(stderr, "factory-sim: chdir /: %s\n", strerror(errno));
    return 1;
  }
  setvbuf(stdout, nullptr, _IOLBF, 0);
  android::sp<demo_app> app;
  if (opt.app) {
    app = new demo_app();
    std::string error;
    if (!app->load(demo_app::kTablePath, &error)) {
      fprintf(stderr, "factory-sim: --app: %s\n", error.c_str());
      return 1;
    }
  }

  // Every thread started from here on leaves the stop signals to sigwait.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  // The services of the phone's other processes come first: the hub looks
  // them up while it is built.
  sim_services::registerCustomNvService();
  sim_services::registerQcriNvOptService();
  sim_services::registerLightService();
  sim_services::registerSensorServices();
  installSensorsModule();
  // The device facade and the factory-interface service the hardware host
  // serves through it come before the hub: the AT tables copy the facade's
  // instance, and the hub connects to the service.
  sim_services::registerFactoryInterfaceService(new bspFactoryComm());

  ataFactoryComm* hub = ataFactoryComm::instantiate();
  const std::string port = hub->conf != nullptr ? hub->conf->acm_port : "";

  serial_relay relay;
  if (!relay.create(port)) {
    fprintf(stderr, "factory-sim: serial port: %s\n", relay.error().c_str());
    return 1;
  }
  raiseDescriptorLimit();
  diag_socket diag(&answerDiag);
  if (!diag.start(opt.diagSocket)) {
    fprintf(stderr, "factory-sim: %s\n", diag.error().c_str());
    return 1;
  }

  if (app != nullptr) {
    ataFactoryComm::registerClient(velqari_pkg,
                                   sim_hidl::remote<ataFactoryComm::IAtaMsgEvent>(app));
  }

  hub->disableAcm(false);
  if (!relay.probe(kProbeTimeoutMs)) {
    fprintf(stderr, "factory-sim: the AT port does not answer\n");
    hub->disableAcm(true);
    return 1;
  }
  relay.start();
  if (!opt.atLink.empty() && !makeLink(relay.stationPath(), opt.atLink)) opt.atLink.clear();

  // The sandbox tells where the host reaches this root.
  const char* envRoot = getenv("SIM_PHONE_ROOT");
  const std::string root = envRoot != nullptr ? envRoot : "";
  if (root.empty() || (!opt.rootLink.empty() && !makeLink(root, opt.rootLink)))
    opt.rootLink.clear();
  if (!root.empty()) printf("phone root: %s\n", root.c_str());
  printf("AT port: %s\n", relay.stationPath().c_str());
  printf("diag socket: %s\n", opt.diagSocket.c_str());
  printf("ready\n");
  fflush(stdout);

  int sig = 0;
  while (sigwait(&stopSignals, &sig) != 0) {
  }

  relay.stop();
  hub->disableAcm(true);
  diag.stop();
  if (!opt.atLink.empty()) unlink(opt.atLink.c_str());
  if (!opt.rootLink.empty()) unlinkOwnLink(opt.rootLink, root);
  unlink(opt.diagSocket.c_str());
  sim_log::flush();
  fflush(stdout);
  fflush(stderr);
  // The hub, the facade and the services live until the process ends, as on
  // the phone; nothing is torn down behind them.
  _exit(0);
}
