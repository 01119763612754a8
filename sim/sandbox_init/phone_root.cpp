/*
 * Runs a command inside a throwaway root file system built from Linux namespaces. run_phone clones
 * phoneMain into new namespaces, writes its identity maps and releases it through a pipe;
 * phoneMain then assembles the root with buildRoot and forks again to chroot and exec. The order
 * in buildRoot matters: the tmpfs precedes its folders, procfs precedes the files bound over it,
 * and /dev precedes the property area inside it. Setup failures come back as false and end as
 * status 2, while stop signals are passed down through gForwardTo at both process levels.
 */
#include "sandbox_init/phone_root.h"

#include <dirent.h>
#include <glob.h>
#include <limits.h>
#include <net/if.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fd_util.h"
#include "sandbox_init/property_tools.h"

namespace {

// Commands that would act on the machine: recording stand-ins on the
// phone's PATH, and bound over the host's own copies of the first group.
const char* const kRecorded[] = {"reboot", "shutdown", "poweroff", "halt",     "systemctl",
                                 "am",     "svc",      "input",    "pm",       "cmd",
                                 "settings", "logcat", "insmod",   "ifconfig"};
const char* const kCoveredOnHost[] = {"reboot", "shutdown", "poweroff", "halt",
                                      "systemctl", "telinit", "init"};
const char* const kHostDevices[] = {"null", "zero", "full", "random", "urandom", "tty"};
// On a host with a merged /usr these are symbolic links into it, elsewhere real folders; buildRoot
// handles both and skips a name the host lacks.
const char* const kHostTopLinks[] = {"bin", "lib", "lib32", "lib64", "libx32", "sbin"};

// Returns false so that callers can write "return fail(...)" or "call == 0 || fail(...)". It reads
// errno, so it has to follow the failed call directly.
bool fail(const std::string& what) {
  fprintf(stderr, "sandbox: %s: %s\n", what.c_str(), strerror(errno));
  return false;
}

bool isDir(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isFile(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Creates each prefix of the path in turn; the search starts one past the last slash, so a leading
// "/" yields no empty part. For "/a/b" it makes "/a", then "/a/b". Parts that exist already are
// accepted.
bool mkdirs(const std::string& path, mode_t mode = 0755) {
  size_t at = 0;
  do {
    at = path.find('/', at + 1);
    const std::string part = path.substr(0, at);
    if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return fail("mkdir " + part);
  } while (at != std::string::npos);
  return true;
}

bool mountAt(const char* source, const std::string& target, const char* type, unsigned long flags,
             const char* data = nullptr) {
  if (mount(source, target.c_str(), type, flags, data) == 0) return true;
  return fail(std::string("mount ") + (source ? source : "") + " on " + target);
}

// MS_REC carries the mounts below the source along. Inside a user namespace the kernel refuses a
// plain bind that would leave out mounts inherited from the host.
bool bindAt(const std::string& source, const std::string& target) {
  return mountAt(source.c_str(), target, nullptr, MS_BIND | MS_REC);
}

// A bind made read-only keeps the flags a user namespace may not drop.
bool makeReadOnly(const std::string& target) {
  struct statvfs sv;
  if (statvfs(target.c_str(), &sv) != 0) return fail("statvfs " + target);
  static const std::pair<unsigned long, unsigned long> kKept[] = {
      {ST_NOSUID, MS_NOSUID}, {ST_NODEV, MS_NODEV},         {ST_NOEXEC, MS_NOEXEC},
      {ST_NOATIME, MS_NOATIME}, {ST_NODIRATIME, MS_NODIRATIME}, {ST_RELATIME, MS_RELATIME}};
  // The kernel ignores MS_RDONLY when a bind is first made, so it takes this second call.
  // MS_REMOUNT together with MS_BIND changes the flags of this mount alone, not of the file system
  // behind it. A source mounted nosuid and relatime adds MS_NOSUID and MS_RELATIME here; leaving
  // them out would make the kernel refuse the remount.
  unsigned long flags = MS_REMOUNT | MS_BIND | MS_RDONLY;
  for (const auto& [st, ms] : kKept) {
    if ((sv.f_flag & st) != 0) flags |= ms;
  }
  return mountAt(nullptr, target, nullptr, flags);
}

bool bindReadOnly(const std::string& source, const std::string& target) {
  return mkdirs(target) && bindAt(source, target) && makeReadOnly(target);
}

bool copyFile(const std::string& from, const std::string& to, const struct stat& st) {
  unique_fd in(open_cloexec(from.c_str(), O_RDONLY));
  unique_fd out(open_cloexec(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, st.st_mode & 07777));
  if (!in.ok() || !out.ok()) return fail("copy " + from);
  char buf[65536];
  for (;;) {
    const ssize_t n = read_fully(in.get(), buf, sizeof(buf));
    if (n < 0) return fail("read " + from);
    if (n == 0) break;
    if (!write_fully(out.get(), buf, static_cast<size_t>(n))) return fail("write " + to);
    // A short count is taken as the end of the file. A file of 70000 bytes takes one pass of 65536
    // and one of 4464; one of exactly 65536 bytes needs a second read that returns 0.
    if (static_cast<size_t>(n) < sizeof(buf)) break;
  }
  // The mode given to open is cut by the umask and ignored for a file that exists already, so it
  // is set again here.
  return fchmod(out.get(), st.st_mode & 07777) == 0 || fail("chmod " + to);
}

// cp -R with modes, times, symbolic links and hard links kept; a folder
// that exists already is merged into.
class tree_copy {
 public:
  // Works from lstat, so a symbolic link is copied as a link and never followed. Folders recurse,
  // and the result is false if anything below failed.
  bool copy(const std::string& from, const std::string& to) {
    struct stat st;
    if (lstat(from.c_str(), &st) != 0) return fail("stat " + from);
    if (S_ISLNK(st.st_mode)) {
      char target[PATH_MAX];
      const ssize_t n = readlink(from.c_str(), target, sizeof(target) - 1);
      if (n < 0) return fail("readlink " + from);
      // readlink does not terminate its result, which is why one byte of the buffer was held back.
      target[n] = '\0';
      // symlink fails on an existing name, so an earlier entry is removed first; having none is
      // the normal case, and the result is ignored.
      unlink(to.c_str());
      if (symlink(target, to.c_str()) != 0) return fail("symlink " + to);
      const struct timespec times[2] = {st.st_atim, st.st_mtim};
      utimensat(AT_FDCWD, to.c_str(), times, AT_SYMLINK_NOFOLLOW);
      return true;
    }
    if (S_ISDIR(st.st_mode)) {
      // The folder starts as 0700 so that entries can be created in it even when the source folder
      // is read-only; finish sets the real mode afterwards.
      if (mkdir(to.c_str(), 0700) != 0 && errno != EEXIST) return fail("mkdir " + to);
      DIR* dir = opendir(from.c_str());
      if (dir == nullptr) return fail("opendir " + from);
      bool ok = true;
      while (struct dirent* e = readdir(dir)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
        // The recursive call stands left of &&, so the remaining entries are still copied after
        // one has failed.
        ok = copy(from + "/" + e->d_name, to + "/" + e->d_name) && ok;
      }
      closedir(dir);
      // This has to follow the children: creating them changes the folder's modification time, and
      // the final mode may forbid writing.
      return finish(to, st) && ok;
    }
    // The first name of a shared inode is copied and remembered in links_; later names become hard
    // links to that copy. If "a" and "b" share an inode and "a" comes first, "b" is linked to the
    // new "a". The map lives as long as the copier, so links between separate copy calls are kept
    // too.
    if (st.st_nlink > 1) {
      auto seen = links_.find({st.st_dev, st.st_ino});
      if (seen != links_.end()) {
        unlink(to.c_str());
        return link(seen->second.c_str(), to.c_str()) == 0 || fail("link " + to);
      }
      links_[{st.st_dev, st.st_ino}] = to;
    }
    if (!S_ISREG(st.st_mode)) return true;  // the profile holds no device nodes or pipes
    return copyFile(from, to, st) && finish(to, st);
  }

 private:
  static bool finish(const std::string& to, const struct stat& st) {
    if (chmod(to.c_str(), st.st_mode & 07777) != 0) return fail("chmod " + to);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    return utimensat(AT_FDCWD, to.c_str(), times, 0) == 0 || fail("utimes " + to);
  }

  std::map<std::pair<dev_t, ino_t>, std::string> links_;
};

// A folder that is missing or cannot be opened gives an empty list, so callers treat it as having
// no entries.
std::vector<std::string> entriesOf(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return names;
  while (struct dirent* e = readdir(d)) {
    if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
  }
  closedir(d);
  return names;
}

// The profile's procfs files, kept below /sim/proc and bound over the
// entries of the same name, so the phone reports its own memory,
// partitions and CPU (and tests may rewrite them).
bool bindProcFiles(const std::string& root, const std::string& rel) {
  // rel is empty at the top and starts with a slash below it. With rel "/net" and name "dev",
  // /sim/proc/net/dev is bound over /proc/net/dev, both below root.
  const std::string kept = root + "/sim/proc" + rel;
  for (const std::string& name : entriesOf(kept)) {
    const std::string path = kept + "/" + name;
    if (isDir(path)) {
      chmod(path.c_str(), 0755);
      if (!bindProcFiles(root, rel + "/" + name)) return false;
      continue;
    }
    struct stat st;
    // Procfs files are often read-only, and a copy keeps that mode; the owner's write bit allows
    // later edits. The bind refers to this very inode, so a change made in place shows in /proc,
    // while a file renamed over the copy would not.
    if (stat(path.c_str(), &st) == 0) chmod(path.c_str(), st.st_mode | S_IWUSR);
    const std::string entry = root + "/proc" + rel + "/" + name;
    // Nothing can be created in procfs, so a bind needs an entry the running kernel already
    // offers.
    if (isFile(entry)) {
      if (!mountAt(path.c_str(), entry, nullptr, MS_BIND)) return false;
    } else {
      fprintf(stderr, "sandbox: procfs has no %s; the profile's copy stays in /sim/proc\n",
              (rel + "/" + name).c_str() + 1);
    }
  }
  return true;
}

// /dev of its own: the harmless nodes bound in, terminals for the serial
// port's station side, shared memory and the property area.
bool buildDev(const std::string& root) {
  const std::string dev = root + "/dev";
  if (!mountAt("phone-dev", dev, "tmpfs", 0, "mode=0755")) return false;
  for (const char* n : kHostDevices) {
    const std::string node = dev + "/" + n;
    // A bind needs an existing target, and device nodes cannot be made with mknod in a user
    // namespace, so an empty file serves as the mount point.
    unique_fd touch(open_cloexec(node.c_str(), O_WRONLY | O_CREAT, 0644));
    if (!touch.ok() || !mountAt((std::string("/dev/") + n).c_str(), node, nullptr, MS_BIND))
      return false;
  }
  if (!mkdirs(dev + "/pts") || !mkdirs(dev + "/shm") || !bindAt("/dev/pts", dev + "/pts"))
    return false;
  // A normal user cannot open the host's ptmx: give it terminals of its own.
  unique_fd ptmx(open_cloexec((dev + "/pts/ptmx").c_str(), O_RDWR | O_NOCTTY));
  if (!ptmx.ok()) {
    umount2((dev + "/pts").c_str(), MNT_DETACH);
    // A new devpts instance has its own terminals, numbered apart from the host's. Its ptmx node
    // has mode 0000 by default, hence ptmxmode.
    if (!mountAt("devpts", dev + "/pts", "devpts", 0, "newinstance,ptmxmode=0666,mode=0620"))
      return false;
  }
  // The descriptor was only a probe; closing it releases the terminal that opening ptmx allocated.
  ptmx.reset();
  // The link is relative, so it reaches whichever devpts ended up mounted, before and after the
  // chroot.
  if (symlink("pts/ptmx", (dev + "/ptmx").c_str()) != 0) return fail("link ptmx");
  if (!mountAt("phone-shm", dev + "/shm", "tmpfs", 0, "mode=1777")) return false;
  return symlink("/proc/self/fd", (dev + "/fd").c_str()) == 0 || fail("link fd");
}

bool installStandIns(const std::string& root, const std::string& tree, const std::string& self) {
  const std::string bin = root + "/system/bin";
  const std::string record = tree + "/sim/bin/record";
  struct stat st;
  if (stat(record.c_str(), &st) != 0) return fail(record);
  for (const char* tool : kRecorded) {
    if (!copyFile(record, bin + "/" + tool, st)) return false;
  }
  if (!copyFile(record, bin + "/record", st)) return false;
  for (const char* tool : {"getprop", "setprop"}) {
    const std::string link = bin + "/" + tool;
    // The profile may have brought its own getprop or setprop, which would make symlink fail. The
    // new link holds the path of self as it stands, so that path must also exist inside the root.
    unlink(link.c_str());
    if (symlink(self.c_str(), link.c_str()) != 0) return fail("link " + link);
  }
  for (const char* tool : kCoveredOnHost) {
    for (const char* dir : {"/usr/sbin/", "/usr/bin/"}) {
      struct stat host;
      // A bind needs a target, so tools the host lacks are skipped. The others are mounted over
      // because /usr is read-only here and its files cannot be replaced.
      if (lstat((std::string(dir) + tool).c_str(), &host) != 0) continue;
      if (mount((bin + "/record").c_str(), (root + dir + tool).c_str(), nullptr, MS_BIND,
                nullptr) != 0 &&
          !mountAt(record.c_str(), root + dir + tool, nullptr, MS_BIND))
        return false;
    }
  }
  return true;
}

// A new network namespace starts with its loopback interface down. The flags are read first so
// that IFF_UP is added to those already set; failure is ignored, and the phone starts without
// loopback.
void loopbackUp() {
  unique_fd s(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!s.ok()) return;
  struct ifreq ifr;
  memset(&ifr, 0, sizeof(ifr));
  strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
  if (ioctl(s.get(), SIOCGIFFLAGS, &ifr) != 0) return;
  ifr.ifr_flags |= IFF_UP;
  ioctl(s.get(), SIOCSIFFLAGS, &ifr);
}

bool buildRoot(const phone_options& opt, const std::string& root) {
  // This has to come before the other mounts: with propagation off, none of them can reach the
  // host's mount tree.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return fail("private /");
  if (!mountAt("phone-root", root, "tmpfs", 0, "mode=0755")) return false;
  for (const char* d : {"usr", "etc", "proc", "dev", "tmp", "sim", "sim/properties"}) {
    if (!mkdirs(root + "/" + d)) return false;
  }
  // mkdir applies the umask, so the world-writable sticky mode is set explicitly.
  chmod((root + "/tmp").c_str(), 01777);
  for (const char* top : kHostTopLinks) {
    const std::string host = std::string("/") + top;
    struct stat st;
    if (lstat(host.c_str(), &st) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      char target[PATH_MAX];
      const ssize_t n = readlink(host.c_str(), target, sizeof(target) - 1);
      if (n < 0) return fail("readlink " + host);
      target[n] = '\0';
      // The link text is copied unchanged: "bin" pointing to "usr/bin" then resolves to the /usr
      // bound below.
      if (symlink(target, (root + host).c_str()) != 0) return fail("link " + host);
    } else if (S_ISDIR(st.st_mode)) {
      if (!mkdirs(root + host) || !bindAt(host, root + host)) return false;
    }
  }
  if (!bindReadOnly("/usr", root + "/usr") || !bindReadOnly("/etc", root + "/etc")) return false;
  // A procfs mount shows the PID namespace of the process that mounts it, so this one lists the
  // phone's processes only.
  if (!mountAt("proc", root + "/proc", "proc", 0)) return false;
  if (!buildDev(root)) return false;

  // Source tree read-only, build trees and --bind folders writable.
  if (!bindReadOnly(opt.tree, root + opt.tree)) return false;
  std::vector<std::string> writable;
  glob_t builds;
  if (glob((opt.tree + "/build*").c_str(), 0, nullptr, &builds) == 0) {
    for (size_t i = 0; i < builds.gl_pathc; i++) writable.push_back(builds.gl_pathv[i]);
  }
  globfree(&builds);
  writable.insert(writable.end(), opt.binds.begin(), opt.binds.end());
  // These binds come after the read-only tree because they lie on top of it. A build folder is
  // already visible through that bind, so mkdirs finds it and creates nothing.
  for (const std::string& b : writable) {
    if (isDir(b) && !(mkdirs(root + b) && bindAt(b, root + b))) return false;
  }

  // The phone: the profile's tree, writable.
  tree_copy copier;
  for (const std::string& name : entriesOf(opt.profile)) {
    // Both are handled separately below: procfs cannot store copied files, and the properties are
    // turned into a property area.
    if (name == "proc" || name == "properties") continue;
    if (!copier.copy(opt.profile + "/" + name, root + "/" + name)) return false;
  }
  if (isDir(opt.profile + "/proc")) {
    if (!copier.copy(opt.profile + "/proc", root + "/sim/proc")) return false;
    chmod((root + "/sim/proc").c_str(), 0755);
    if (!bindProcFiles(root, "")) return false;
  }
  if (!mkdirs(root + "/system/bin") || !mkdirs(root + "/vendor/bin") || !mkdirs(root + "/data"))
    return false;
  struct stat sh;
  // Gives scripts a shell when the profile has none; lstat makes even a dangling link count as the
  // profile's own.
  if (lstat((root + "/system/bin/sh").c_str(), &sh) != 0) symlink("/bin/sh", (root + "/system/bin/sh").c_str());
  if (!seed_properties(opt.profile + "/properties", root + "/dev/__properties__",
                       root + "/sim/properties"))
    return false;
  {
    unique_fd log(open_cloexec((root + "/sim/commands.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666));
    if (!log.ok() || fchmod(log.get(), 0666) != 0) return fail("commands.log");
  }
  if (!installStandIns(root, opt.tree, opt.self)) return false;
  sethostname("phone", 5);
  loopbackUp();
  return true;
}

// The process that receives forwarded stop signals, or 0 while there is none. Memory is not shared
// across clone or fork, so run_phone and phoneMain each have their own value: the phone's host PID
// in one, the command's PID inside the namespace in the other.
volatile sig_atomic_t gForwardTo = 0;

void forward(int sig) {
  // The test matters because kill with PID 0 would signal the whole process group.
  if (gForwardTo > 0) kill(gForwardTo, sig);
}

// The first process of a PID namespace is not ended by a signal it has no handler for, except
// SIGKILL from outside, so phoneMain needs these handlers for a stop request to have any effect.
void forwardStopSignals() {
  struct sigaction sa;
  memset(&sa, 0, sizeof(sa));
  sa.sa_handler = forward;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

// An exit with 3 gives 3; an end by SIGKILL, signal 9, gives 137.
int statusOf(int st) { return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st); }

// Waits for `pid`, reaping any other child on the way (the phone's first
// process adopts every orphan of its namespace).
int waitFor(pid_t pid) {
  for (;;) {
    int st = 0;
    const pid_t done = waitpid(-1, &st, 0);
    if (done == pid) return statusOf(st);
    // A forwarded signal interrupts waitpid without SA_RESTART, so EINTR just waits again; other
    // errors give 2.
    if (done < 0 && errno != EINTR) return 2;
  }
}

struct phone_start {
  const phone_options* opt;
  std::string root;
  // The parent writes this process's host PID once the identity maps are written.
  unique_fd goRead;
  unique_fd goWrite;
};

// The phone's first process: the root built, the command run under chroot.
int phoneMain(void* arg) {
  auto* start = static_cast<phone_start*>(arg);
  // The clone copied both pipe ends. Unless this one is closed, the read below could not see end
  // of file when the parent gives up, and would block forever.
  start->goWrite.reset();
  pid_t hostPid = 0;
  const ssize_t got = read(start->goRead.get(), &hostPid, sizeof(hostPid));
  if (got != sizeof(hostPid)) return 2;  // no maps
  start->goRead.reset();
  // This process stays in the host's PID namespace under hostPid and holds
  // the phone's mounts: the host reaches the phone's root through it.
  const std::string hostRoot = "/proc/" + std::to_string(hostPid) + "/root" + start->root;
  // If the process in run_phone dies, the kernel sends SIGTERM here, and once the handlers are set
  // it is passed on to the command. A forked child does not inherit this setting.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  const phone_options& opt = *start->opt;
  if (!buildRoot(opt, start->root)) return 2;

  const std::string cwd = isDir(start->root + opt.cwd) ? opt.cwd : "/";
  forwardStopSignals();
  const pid_t child = fork();
  if (child < 0) {
    fail("fork");
    return 2;
  }
  if (child == 0) {
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    // The chdir follows the chroot so that the working folder is looked up inside the new root.
    if (chroot(start->root.c_str()) != 0 || chdir(cwd.c_str()) != 0) _exit(1);
    setenv("SIM_ROOT", "1", 1);
    // phoneMain itself never changes root, so the mount folder has to be part of the path. With
    // host PID 4242 it reads /proc/4242/root/tmp/phone-root.XXXXXX, the last part being the name
    // mkdtemp chose.
    setenv("SIM_PHONE_ROOT", hostRoot.c_str(), 1);
    setenv("PATH", "/system/bin:/vendor/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin", 1);
    setenv("HOME", "/data", 1);
    std::vector<char*> argv;
    for (const std::string& a : opt.command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    fprintf(stderr, "sandbox: %s: %s\n", argv[0], strerror(errno));
    _exit(errno == ENOENT ? 127 : 126);
  }
  gForwardTo = child;
  return waitFor(child);
}

// The kernel accepts one write per map file, so the text goes out in one piece. A caller with uid
// 1000 writes "0 1000 1": one ID, 0 inside, 1000 outside. An unprivileged writer must deny
// setgroups before gid_map, which fixes the order in run_phone.
bool writeMap(pid_t pid, const char* file, const std::string& text) {
  unique_fd fd(open_cloexec(("/proc/" + std::to_string(pid) + "/" + file).c_str(), O_WRONLY));
  return fd.ok() && write_fully(fd.get(), text.data(), text.size());
}

}  // namespace

int run_phone(const phone_options& opt) {
  const char* tmp = getenv("TMPDIR");
  std::string mnt = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/phone-root.XXXXXX";
  if (mkdtemp(&mnt[0]) == nullptr) {
    fail("mkdtemp");
    return 2;
  }

  phone_start start{&opt, mnt, {}, {}};
  int go[2];
  if (pipe2(go, O_CLOEXEC) != 0) {
    fail("pipe");
    rmdir(mnt.c_str());
    return 2;
  }
  start.goRead.reset(go[0]);
  start.goWrite.reset(go[1]);
  const uid_t uid = geteuid();
  const gid_t gid = getegid();
  constexpr size_t kStack = 1 << 20;
  std::vector<char> stack(kStack);
  forwardStopSignals();
  // The stack grows downwards, so clone gets its upper end. Without CLONE_VM the child works on
  // copies of stack and start. The new user namespace grants the rights to create the others, and
  // SIGCHLD lets waitpid see the child.
  const pid_t phone = clone(phoneMain, stack.data() + kStack,
                            CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWPID | CLONE_NEWNET |
                                CLONE_NEWIPC | CLONE_NEWUTS | SIGCHLD,
                            &start);
  start.goRead.reset();
  int status = 2;
  if (phone < 0) {
    fail("clone");
  } else {
    // The command runs as root of its namespace, mapped to the caller.
    if (writeMap(phone, "setgroups", "deny") &&
        writeMap(phone, "uid_map", "0 " + std::to_string(uid) + " 1") &&
        writeMap(phone, "gid_map", "0 " + std::to_string(gid) + " 1")) {
      // The PID is both the go signal and news to the child, whose own getpid returns 1.
      write_fully(start.goWrite.get(), &phone, sizeof(phone));
    } else {
      fail("identity maps");
    }
    // When the maps failed, this close ends the child's read with 0 bytes; phoneMain then returns
    // 2, which waitFor collects.
    start.goWrite.reset();
    gForwardTo = phone;
    status = waitFor(phone);
  }
  // The mounts existed only in the phone's namespace, so on the host this folder is still empty
  // and can be removed.
  rmdir(mnt.c_str());
  return status;
}
