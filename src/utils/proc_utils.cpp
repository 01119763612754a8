/*
 * Runs shell commands and programs, finds and signals processes, and answers questions about boot
 * mode, modem, storage and properties. exe_cmd and fork_daemon share one scheme: the child reports
 * a failed start through a status pipe that a successful exec closes, so the parent knows the
 * outcome before going on. exe_cmd then collects output line by line and ends the child, while
 * fork_daemon leaves it running. exe_cmd also leaves SIGCHLD ignored for the whole process, which
 * affects later waits such as the one in kill_proc. The status queries build on read_file,
 * readSys_int and property_text.
 */
#include "utils/proc_utils.h"

#include <cutils/properties.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <log/log.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <new>

#include "fd_util.h"
#include "utils/file_utils.h"
#include "utils/mmi_log.h"

namespace {

constexpr const char* kTag = "factoryInterface_common";
constexpr const char* kBootModeNode = "/sys/class/BOOT/BOOT/boot/boot_mode";
constexpr const char* kBootDevice = "/dev/block/bootdevice";
constexpr unsigned kProcPause = 100 * 1000;
// Entries including the closing 0, so at most 31 process ids are reported.
constexpr size_t kProcList = 32;

// What a forked child reports through its close-on-exec status pipe when it
// could not run the program; the pipe closes without a word on success.
enum ChildStage : int { kRedirectOut, kRedirectErr, kExec };
// Sent as raw bytes, which works because both ends of the pipe are the same program image.
struct ChildFailure {
  int stage;
  int err;
};

// Between fork and exec: async-signal-safe calls only.
void reportAndExit(int statusFd, int stage, int code) {
  // errno is captured first, since the write could overwrite it.
  const ChildFailure f{stage, errno};
  write_fully(statusFd, &f, sizeof(f));
  _exit(code);
}

// A close-on-exec pipe as its two owned ends; false when none was made.
bool makePipe(unique_fd& readEnd, unique_fd& writeEnd) {
  int ends[2];
  // Setting close-on-exec at creation leaves no moment in which another thread's fork and exec
  // could inherit the ends.
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  readEnd.reset(ends[0]);
  writeEnd.reset(ends[1]);
  return true;
}

// The child's report: true with `f` filled when exec did not happen.
bool childFailed(int statusFd, ChildFailure& f) {
  // A full record means failure; end of file means exec closed the pipe. The parent must close its
  // own write end before this call, or the read never ends.
  return read_fully(statusFd, &f, sizeof(f)) == static_cast<ssize_t>(sizeof(f));
}

void logChildFailure(const ChildFailure& f) {
  switch (f.stage) {
    case kRedirectOut:
      MMI_LOG_AS(5, "exe_cmd", " fail to redirect std output: %s\n",
                    strerror(f.err));
      break;
    case kRedirectErr:
      MMI_LOG_AS(5, "exe_cmd", " fail to redirect std err: %s\n",
                    strerror(f.err));
      break;
    default:
      MMI_LOG_AS(5, "exe_cmd", "execv fail exit: %s\n", strerror(f.err));
      break;
  }
}

pid_t waitChild(pid_t pid, int* status) {
  return retry_eintr([&] { return waitpid(pid, status, 0); });
}

// The started program gets the default child-termination handling even after
// exe_cmd made this process ignore it (an ignored SIGCHLD survives exec).
void defaultChildSignal() { signal(SIGCHLD, SIG_DFL); }

// Accepts "123" but not "self", "12a" or "0". Zero is left out because it closes the pid lists.
bool isPidName(const char* s) {
  if (s == nullptr || *s == '\0') return false;
  bool nonzero = false;
  for (; *s != '\0'; ++s) {
    if (*s < '0' || *s > '9') return false;
    if (*s != '0') nonzero = true;
  }
  return nonzero;
}

bool propertyContains(const char* name, const char* part) {
  return property_text(name, "").find(part) != std::string::npos;
}

}  // namespace

std::string exe_sh_cmd(std::string cmd) { return exe_sh_cmd(cmd, cmd); }

// `shown` stands in for the command in the log lines, so a caller can keep parts of the command
// out of the log.
std::string exe_sh_cmd(const std::string& cmd, const std::string& shown) {
  FILE* pipe = popen(cmd.c_str(), "re");
  if (pipe == nullptr) {
    MMI_LOGE("popen %s error\n", shown.c_str());
    return "";
  }
  MMI_LOGI("popen %s ok", shown.c_str());
  std::string out;
  char buf[1024];
  while (fgets(buf, sizeof(buf), pipe) != nullptr) out += buf;
  MMI_LOGI("close the pipe \n");
  // Waits for the shell to finish; its exit status is not passed on, so a failed command looks
  // like one that printed nothing.
  pclose(pipe);
  return out;
}

// Inside single quotes the shell takes everything literally except the quote itself, so that one
// is closed, escaped and reopened: it's becomes 'it'\''s'. An empty string becomes '' and stays an
// argument.
std::string shell_quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'')
      out += "'\\''";
    else
      out.push_back(c);
  }
  out += "'";
  return out;
}

// Output is appended to cmd->result, so the caller must hand in a terminated string there,
// normally an empty one. A 0 means the program was started, not that it succeeded.
int exe_cmd(exe_cmd_callback_t callback, exec_cmd_t* cmd) {
  if (cmd == nullptr || cmd->path == nullptr || cmd->argv == nullptr || cmd->result == nullptr) {
    MMI_LOGE("%s input point is NULL", "exe_cmd");
    return -1;
  }
  unique_fd outRead, outWrite, statusRead, statusWrite;
  if (!makePipe(outRead, outWrite) || !makePipe(statusRead, statusWrite)) {
    MMI_LOGE("pipe fail: %s\n", strerror(errno));
    return -1;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    MMI_LOGE("fork fail: %s\n", strerror(errno));
    return -1;
  }
  if (pid == 0) {
    close(outRead.get());
    close(statusRead.get());
    if (dup2(outWrite.get(), STDOUT_FILENO) < 0)
      reportAndExit(statusWrite.get(), kRedirectOut, 100);
    if (dup2(outWrite.get(), STDERR_FILENO) < 0)
      reportAndExit(statusWrite.get(), kRedirectErr, 100);
    // dup2 onto itself would keep close-on-exec.
    fcntl(STDOUT_FILENO, F_SETFD, 0);
    fcntl(STDERR_FILENO, F_SETFD, 0);
    defaultChildSignal();
    // Returns only on failure, so the report below is never reached by a program that started.
    execv(cmd->path, cmd->argv);
    reportAndExit(statusWrite.get(), kExec, 100);
  }

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  // Stays in force after the call and for all children of this process: the kernel then reaps them
  // itself, and waitpid ends with ECHILD once they are gone.
  sigaction(SIGCHLD, &ignore, nullptr);
  // Stored before any output is read, so the callback can already use the pid.
  cmd->pid = pid;
  // While the parent holds a write end, neither pipe can reach end of file, and the reads below
  // would hang.
  outWrite.reset();
  statusWrite.reset();

  ChildFailure failure{};
  const bool failed = childFailed(statusRead.get(), failure);
  statusRead.reset();
  if (failed) {
    logChildFailure(failure);
    waitChild(pid, nullptr);
    return -1;
  }

  constexpr size_t kLineBuf = 1024;
  char line[kLineBuf];
  size_t lineLen = 0;
  // Serves both as the buffer size and as the cap on bytes read. With 0 or less nothing is read
  // and the child is terminated at once.
  const size_t limit = cmd->result_size > 0 ? static_cast<size_t>(cmd->result_size) : 0;
  size_t totalRead = 0;
  while (totalRead < limit) {
    char c;
    const ssize_t n = retry_eintr([&] { return read(outRead.get(), &c, 1); });
    if (n <= 0) break;
    ++totalRead;
    // A line longer than the buffer is cut; its newline still ends it.
    if (c != '\n') {
      // Stops at 1022 characters, leaving room for the newline and the terminator.
      if (lineLen < kLineBuf - 2) line[lineLen++] = c;
      continue;
    }
    line[lineLen++] = '\n';
    line[lineLen] = '\0';
    // Blank lines are not appended, though the callback still runs for them. Text counts as a line
    // only once its newline arrives.
    if (lineLen >= 2) {
      const size_t have = strnlen(cmd->result, limit);
      if (have + 1 < limit) {
        // One byte is kept for the terminator: with limit 16 and 10 characters present, 5 more
        // fit.
        const size_t room = limit - 1 - have;
        const size_t take = lineLen < room ? lineLen : room;
        memcpy(cmd->result + have, line, take);
        cmd->result[have + take] = '\0';
      }
    }
    if (callback != nullptr)
      callback(cmd->result, static_cast<int>(strnlen(cmd->result, limit)));
    // Only the current line is searched, so a stop text spread over two lines is not found.
    const bool stop = cmd->stop_str != nullptr && strstr(line, cmd->stop_str) != nullptr;
    lineLen = 0;
    if (stop) break;
  }

  MMI_LOGI("pipe read: %s\n", strerror(errno));
  // The loop can end while the program still runs, so it is told to stop before the wait. One that
  // ignores SIGTERM keeps the caller waiting here.
  kill(pid, SIGTERM);
  waitChild(pid, nullptr);
  return 0;
}

int find_pid_by_name(const char* name, int* pids) {
  return find_pid_by_name(name, pids, kProcList);
}

int find_pid_by_name(const char* name, int* pids, size_t count) {
  if (pids == nullptr || count < 1) return -1;
  // Set before the other checks, so those failures leave an empty list.
  pids[0] = 0;
  if (name == nullptr) return -1;
  DIR* dir = opendir("/proc");
  if (dir == nullptr) {
    MMI_LOGE("cannot open /proc");
    return -1;
  }
  const size_t nameLen = strlen(name);
  size_t found = 0;
  char linkPath[320];
  char target[4097];
  // The last slot is reserved for the closing 0; further matches are dropped.
  for (struct dirent* e = readdir(dir); e != nullptr && found + 1 < count; e = readdir(dir)) {
    if (!isPidName(e->d_name)) continue;
    snprintf(linkPath, sizeof(linkPath), "/proc/%s/exe", e->d_name);
    const ssize_t n = readlink(linkPath, target, sizeof(target) - 1);
    // Kernel threads have no readable link, and other processes may be closed to the caller; both
    // are passed over.
    if (n <= 0) continue;
    target[n] = '\0';
    const char* slash = strrchr(target, '/');
    if (slash == nullptr) continue;
    const char* base = slash + 1;
    // " (deleted)" may follow the name of a replaced executable.
    if (strncmp(base, name, nameLen) != 0) continue;
    // Turns the prefix match into a whole-name match: "sh" accepts "sh" and "sh (deleted)" but not
    // "shd".
    if (base[nameLen] != '\0' && base[nameLen] != ' ') continue;
    pids[found++] = static_cast<int>(strtol(e->d_name, nullptr, 10));
  }
  pids[found] = 0;
  closedir(dir);
  return 0;
}

bool findProc(std::string name, int retries) {
  // 3 retries make 4 attempts. The pause follows each failed one, the last included, so a miss
  // takes about 400 ms.
  const int attempts = retries < 1 ? 1 : retries + 1;
  int pids[kProcList];
  for (int i = 0; i < attempts; ++i) {
    if (find_pid_by_name(name.c_str(), pids, kProcList) != 0) break;
    if (pids[0] != 0) {
      MMI_LOGI("find proc:%s ok.", name.c_str());
      return true;
    }
    f_usleep(kProcPause);
  }
  MMI_LOGE("not found proc:%s", name.c_str());
  return false;
}

bool is_proc_exist(int pid) {
  // kill(0, ...) and negative ids address process groups, the caller's own
  // among them.
  return pid > 0 && kill(pid, 0) == 0;
}

// Signal 0 only probes the thread. SIGUSR1 needs a handler in place, as its default action ends
// the whole process. The id must belong to a thread not yet joined.
int kill_thread(long thread) {
  const pthread_t t = static_cast<pthread_t>(thread);
  const int r = pthread_kill(t, 0);
  if (r != 0) return r;
  return pthread_kill(t, SIGUSR1);
}

int kill_proc(int pid) {
  if (!is_proc_exist(pid)) return -1;
  kill(pid, SIGKILL);
  int status = 0;
  // Only children can be waited for, so another process is signalled but the result is -1. The
  // same happens for a child once exe_cmd has made SIGCHLD ignored.
  const pid_t r = waitChild(pid, &status);
  if (r > 0 && WIFSIGNALED(status))
    MMI_LOGI("Child process received signal (%d).\n", WTERMSIG(status));
  return r;
}

int fork_daemon(const char* path, char** argv, int* pid) {
  // Also catches a null path, which check_file_exist reports as missing.
  if (!check_file_exist(path)) return -1;
  if (argv == nullptr) return -1;
  unique_fd statusRead, statusWrite;
  if (!makePipe(statusRead, statusWrite)) {
    MMI_LOGE("fork failed");
    return -1;
  }
  const pid_t child = fork();
  if (child < 0) {
    MMI_LOGE("fork failed");
    return -1;
  }
  if (child == 0) {
    close(statusRead.get());
    defaultChildSignal();
    execv(path, argv);
    reportAndExit(statusWrite.get(), kExec, 1);
  }
  statusWrite.reset();
  ChildFailure failure{};
  const bool failed = childFailed(statusRead.get(), failure);
  statusRead.reset();
  if (failed) {
    MMI_LOGE("execv fail exit: %s\n", strerror(failure.err));
    waitChild(child, nullptr);
    return -1;
  }
  MMI_LOGI("Main thread will exit successfully");
  // The running child now belongs to the caller, who has to end and reap it, for example with
  // kill_proc.
  if (pid != nullptr) *pid = child;
  return 0;
}

int check_Modem_Status() {
  constexpr int kSubsystems = 7;
  const std::string base = "/sys/bus/msm_subsys/devices/subsys";
  for (int i = 0; i < kSubsystems; ++i) {
    const std::string dir = base + std::to_string(i);
    // The comparison can be exact because read_file drops the newline. The first entry named
    // "modem" among subsys0 to subsys6 decides.
    if (read_file(dir + "/name") != "modem") continue;
    return read_file(dir + "/state") == "ONLINE" ? 1 : 0;
  }
  return 0;
}

bool modem_is_online() {
  if (check_Modem_Status() == 1) return true;
  MMI_LOGE("modem is offline.");
  return false;
}

bool is_ufs() {
  char target[4097];
  const ssize_t n = readlink(kBootDevice, target, sizeof(target) - 1);
  if (n < 0) {
    MMI_LOGI("read bootdevice fail");
    return false;
  }
  // readlink writes no terminator; the buffer keeps one byte free for it.
  target[n] = '\0';
  return strstr(target, "ufs") != nullptr;
}

int sdcard_test() {
  static constexpr int kBufSize = 8192;
  // Zeroed, because read_file leaves the buffer untouched when nothing is read. Partition text
  // past 8191 bytes is not looked at.
  std::unique_ptr<char[]> buf(new (std::nothrow) char[kBufSize]());
  if (!buf || read_file("/proc/partitions", buf.get(), kBufSize) != 0) {
    MMI_LOGE("No found sdcard partition");
    return 0;
  }
  char* save = nullptr;
  for (char* line = strtok_r(buf.get(), "\n", &save); line != nullptr;
       line = strtok_r(nullptr, "\n", &save)) {
    // With UFS as internal storage the card is expected as the first mmc device, otherwise as the
    // second. Partition lines such as mmcblk1p1 match too.
    const char* card = is_ufs() ? "mmcblk0" : "mmcblk1";
    if (strstr(line, card) != nullptr) {
      MMI_LOGI("end of digit");
      return 1;
    }
  }
  MMI_LOGE("No found sdcard");
  return 0;
}

std::string property_text(const char* name, const char* def) {
  char value[PROPERTY_VALUE_MAX] = {};
  // property_get copies `def` when the property is unset or empty.
  property_get(name, value, def);
  return std::string(value, strnlen(value, sizeof(value)));
}

bool isFactoryVersion() {
  // The two values are combined bit by bit, so 0 and 1 or 1 and 1 give true, but 1 and 2 give 3
  // and thus false.
  const int32_t mode = property_get_int32("ro.factory_mode", 0) |
                       property_get_int32("ro.vendor.vl_factory_mode", 0);
  return mode == 1;
}

bool isATMMode() { return propertyContains("ro.boot.atm", "enable"); }

bool isMetaMode() { return propertyContains("ro.boot.mode", "meta"); }

int getBootMode() {
  // Failures arrive as negative numbers and end in the last branch, where the log shows the raw
  // value, such as -2 for a missing node, and the caller gets -1.
  const int mode = readSys_int(kBootModeNode);
  if (mode == 1) {
    __android_log_print(ANDROID_LOG_INFO, kTag, "[Meta] Meta mode boot!");
    return 1;
  }
  if (mode == 0) {
    __android_log_print(ANDROID_LOG_INFO, kTag, "[Meta] Normal mode boot!");
    return 0;
  }
  __android_log_print(ANDROID_LOG_INFO, kTag, "[Meta] Not Support boot mode! BootMode=%d", mode);
  return -1;
}
