// Memory, storage and processor probes of drivernode: the kernel's figures
// turned into nominal sizes and names. Four paths are relative on purpose
// and name the kernel files when the working directory is "/".
#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/statfs.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fd_util.h"
#include "hal/drivernode.h"
#include "utils/file_utils.h"
#include "utils/mmi_log.h"
#include "utils/proc_utils.h"
#include "utils/string_utils.h"

namespace {

// Reads kernel text files and turns their figures into the nominal sizes and names shown for a
// phone. File-local helpers do the opening, line splitting and partition summing, and the
// drivernode methods choose the source and map the result. Storage probes branch on is_ufs(): UFS
// sizes are summed over several disks, while eMMC has a single size file. Memory and ROM figures
// are then matched against bands below each nominal capacity, since the kernel reports less than
// the label says. Files are read afresh on each call and no result is cached.
constexpr const char* kMemInfo = "proc/meminfo";
constexpr const char* kCpuInfo = "proc/cpuinfo";
constexpr const char* kFlashName = "sys/bus/scsi/devices/0:0:0:0/flash_name";
constexpr const char* kEmmcCid = "sys/block/mmcblk0/device/cid";
constexpr const char* kPartitions = "/proc/partitions";
constexpr const char* kEmmcSize = "/sys/class/block/mmcblk0/size";
constexpr const char* kCpuPresent = "/sys/devices/system/cpu/present";
constexpr const char* kCpuMaxFreq = "/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq";
// An eight-core phone is held at four online cores for the frequency probe.
constexpr const char* kCoreControl[] = {
    "echo 4 > /sys/devices/system/cpu/cpu0/core_ctl/max_cpus",
    "echo 4 > /sys/devices/system/cpu/cpu0/core_ctl/min_cpus",
    "echo 1 > /sys/devices/system/cpu/cpu0/online",
};

constexpr int kLineSize = 256;  // at most 255 characters per line
constexpr long long kKiBPerGiB = 1048576;

using File = std::unique_ptr<FILE, decltype(&fclose)>;

// The "e" flag closes the descriptor on exec, so shell commands started elsewhere in the process
// do not inherit it. A failed open gives an empty pointer, for which fclose is not called.
File openText(const char* path) { return File(fopen(path, "re"), &fclose); }

// One "name: value" line, both sides stripped of blanks, tabs and newlines;
// a line without ':' gives two empty texts.
struct NamedLine {
  std::string line;
  std::string name;
  std::string value;
};

// Returns false at the end of the file or on a read error and leaves `out` untouched then. A line
// longer than the buffer comes back in pieces, each treated as a line of its own.
bool nextNamedLine(FILE* in, NamedLine& out) {
  char line[kLineSize];
  if (fgets(line, sizeof(line), in) == nullptr) return false;
  char name[kLineSize] = {};
  char value[kLineSize] = {};
  if (parse_value(line, ':', name, sizeof(name), value, sizeof(value)) != 0) {
    // Clears whatever a failed parse may have left, so that such a line yields empty texts instead
    // of half a name.
    name[0] = '\0';
    value[0] = '\0';
  }
  out.line = line;
  out.name = name;
  out.value = value;
  trim(out.name);
  trim(out.value);
  return true;
}

int clampToInt(long long v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// "sd" and one letter: a whole disk, not one of its partitions.
bool isWholeDisk(const std::string& name) {
  // "sda" passes, while "sda1" fails on its length. Counting partitions as well would add the same
  // space twice.
  return name.size() == 3 && name.compare(0, 2, "sd") == 0 && name[2] >= 'a' && name[2] <= 'z';
}

// KiB of the whole SCSI disks listed in the partition table; nullopt when
// the table cannot be opened or lists none.
std::optional<long long> ufsDiskKiB() {
  File in = openText(kPartitions);
  if (!in) {
    MMI_LOG_AS(3, "ufs_info", "open partitions failed.");
    return std::nullopt;
  }
  long long total = 0;
  bool found = false;
  char line[kLineSize];
  while (fgets(line, sizeof(line), in.get()) != nullptr) {
    // A cheap filter before splitting; it also drops the table's heading and the blank line after
    // it.
    if (line[0] == '\n' || strstr(line, "sd") == nullptr) continue;
    const std::vector<std::string> fields = split(line, " \t\n");
    if (fields.size() < 4) continue;
    std::optional<long> numbers[3];
    // The columns are major, minor, blocks and name, so a row such as "8 0 124321792 sda" adds
    // 124321792 KiB. All three numbers must parse for the row to count.
    for (int i = 0; i < 3; ++i) numbers[i] = parse_decimal(fields[i], LONG_MIN, LONG_MAX, true);
    if (!numbers[0] || !numbers[1] || !numbers[2]) continue;
    if (!isWholeDisk(fields[3])) continue;
    // Saturating: a corrupt table must not wrap the total.
    const long long blocks = *numbers[2] > 0 ? *numbers[2] : 0;
    // The limit is tested by subtraction, because computing total + blocks first could itself
    // overflow.
    total = blocks > LLONG_MAX - total ? LLONG_MAX : total + blocks;
    found = true;
  }
  if (ferror(in.get())) {
    // A partial sum must not pass for a size. If a disk had been found, the caller receives 0
    // rather than nullopt, so getRomSize answers -1 without trying the sector count.
    total = 0;
    MMI_LOGI("read partitions failed.");
  }
  if (!found) return std::nullopt;
  MMI_LOGI("UFS device found, size = %lf K", static_cast<double>(total));
  return total;
}

// The core count from the present-CPU list "0-7": the character after the
// first '-' less '/'; -1 when it cannot be told.
int coreCount() {
  char present[kLineSize] = {};
  if (read_file(kCpuPresent, present, sizeof(present)) != 0) {
    MMI_LOGE("FFBM CPU: Cannot read the core count of CPU");
    return -1;
  }
  const char* dash = strchr(present, '-');
  // A list without a range, such as "0", has no '-' and gives -1. For "0-7" the line below
  // computes '7' - '/', which is 55 - 47 = 8.
  if (dash == nullptr || dash == present) return -1;
  return dash[1] - '/';
}

}  // namespace

int drivernode::getRamSize() {
  File in = openText(kMemInfo);
  if (!in) {
    MMI_LOGE("file(%s) open failed, error=%s\n", kMemInfo, strerror(errno));
    return -1;
  }
  static const char kMemTotal[] = "MemTotal";
  int size = 0;
  NamedLine l;
  while (nextNamedLine(in.get(), l)) {
    // Only as many characters as the name has: an empty name matches too.
    if (strncmp(l.name.c_str(), kMemTotal, l.name.size()) == 0) {
      size = parse_int(l.value).value_or(0);
      MMI_LOGI("%s: QUIT line is %s;name is %s,value is %s/%d ", "getRamSize", l.line.c_str(),
               l.name.c_str(), l.value.c_str(), size);
      break;
    }
    MMI_LOGI("%s: line is %s;name is %s,value is %s ", "getRamSize", l.line.c_str(),
             l.name.c_str(), l.value.c_str());
  }
  in.reset();
  MMI_LOGI("%s: end !", "getRamSize");
  // Covers both a missing MemTotal line and a value that did not parse, as each leaves size at 0.
  if (size < 1) return -1;
  // Accepted down to 81 % of the nominal size.
  for (int i = 1; i <= 25; ++i) {
    // Sizes are tried upwards, so the smallest fitting one wins where bands overlap. 7600000 KiB
    // is above the 7 GB limit of 7340032 and inside 6794772 to 8388608, so the answer is 8.
    const long long upper = i * kKiBPerGiB;
    const long long lower = i * 84934656LL / 100;
    if (lower <= size && size <= upper) {
      MMI_LOGI("%s:==test ok==value is %d,ramsize is %d,i = %d", "getRamSize", size, i, i);
      return i;
    }
  }
  return -1;
}

int drivernode::getRomSize() {
  // The flash name takes precedence: its last piece after "_", without "GB", is the size, so a
  // name ending in "_256GB" gives 256. If that piece is no number the answer is -1, with no
  // fallback to the measured sizes.
  const std::vector<std::string> pieces = split(read_file(kFlashName), "_");
  if (!pieces.empty()) {
    std::string size = pieces.back();
    std::string unit = "GB";
    string_eraseALL(size, unit);
    MMI_LOGI("flash_name size = %s", size.c_str());
    return parse_int_in_range(size).value_or(-1);
  }
  std::optional<long long> kib;
  if (is_ufs()) kib = ufsDiskKiB();
  // Otherwise the disks' sectors, two to the KiB.
  const int romSize = kib ? clampToInt(*kib) : _getRealROMSize() / 2;
  MMI_LOGI("rom_size = %d", romSize);
  if (romSize < 1) return -1;
  // Accepted down to 88 % of the nominal size.
  for (int e = 1; e <= 10; ++e) {
    // The bands are powers of two from 2 to 1024 GB and do not overlap. 122138624 KiB exceeds 64
    // GB (67108864) and lies between 88 % of 128 GB, about 118111601, and 134217728, so 128 is
    // returned.
    const double capacity = static_cast<double>(1 << e) * 1048576.0;
    if (capacity >= romSize && capacity * 88.0 / 100.0 <= romSize) {
      MMI_LOGI("%s:==test ok==value is %d G,romsize is %d K,i = %d", "getRomSize", 1 << e, romSize,
               e);
      return 1 << e;
    }
  }
  return -1;
}

int drivernode::getRealRomSize() { return _getRealROMSize(); }

// Returns sectors, not KiB, so getRomSize halves the result. For eMMC it is one file's number; for
// UFS it is the sum over sda to sdz.
int drivernode::_getRealROMSize() {
  if (!is_ufs()) {
    char size[kLineSize] = {};
    if (read_file(kEmmcSize, size, sizeof(size)) != 0) {
      MMI_LOGI("emmc not deteced");
      return 0;
    }
    const int sectors = parse_int(size).value_or(0);
    MMI_LOGI("emmc size:%d K", sectors);
    return sectors;
  }
  long long total = 0;
  for (char c = 'a'; c <= 'z'; ++c) {
    const std::string device = std::string("/dev/block/sd") + c;
    if (!check_file_exist(device.c_str())) {
      MMI_LOGE("No %s ,READ Disk ERROR !!!", device.c_str());
      // A missing letter is skipped and the search goes on, since the number of disks differs
      // between devices.
      continue;
    }
    const std::string node = std::string("/sys/class/block/sd") + c + "/size";
    char size[kLineSize] = {};
    if (read_file(node.c_str(), size, sizeof(size)) != 0) {
      MMI_LOGE("read file %s ERROR !!!", node.c_str());
      // A disk that exists but has no readable size voids the whole sum, so a total that is too
      // small is not reported.
      return 0;
    }
    total += parse_int(size).value_or(0);
    MMI_LOGI("%s size:%s, total:%lld", device.c_str(), size, total);
  }
  return clampToInt(total);
}

// Anything is_ufs() does not recognise is reported as eMMC.
std::string drivernode::get_MemType() { return is_ufs() ? "UFS" : "EMMC"; }

std::string drivernode::getcpuFreq() {
  const int cores = coreCount();
  // Checked before any core control is written, so a failed count leaves the processor settings
  // alone.
  if (cores < 0) {
    MMI_LOGE("FFBM CPU: The core count is wrong");
    return std::string();
  }
  MMI_LOGI("FFBM CPU: The core count is %d", cores);
  if (cores == 8) {
    for (const char* cmd : kCoreControl) {
      // A failed command is only logged, because the maximum frequency can still be read. The
      // settings are not restored before returning.
      if (system(cmd) != 0) MMI_LOGI("%s failed", cmd);
    }
  }
  return readAndCheckFile(kCpuMaxFreq);
}

std::string drivernode::get_cpuname() {
  File in = openText(kCpuInfo);
  if (!in) {
    MMI_LOGE("file(%s) open failed, error=%s\n", kCpuInfo, strerror(errno));
    return "erro";
  }
  static const char kHardware[] = "Hardware";
  std::string name;
  NamedLine l;
  while (nextNamedLine(in.get(), l)) {
    MMI_LOGI("%s: line is %s;name is %s,value is %s ", "get_cpuname", l.line.c_str(),
             l.name.c_str(), l.value.c_str());
    // Compares the full length of "Hardware", so empty or shorter names do not match, unlike the
    // comparison in getRamSize. The first match ends the scan.
    if (strncmp(l.name.c_str(), kHardware, sizeof(kHardware) - 1) == 0) {
      name = l.value;
      MMI_LOGI("%s: QUIT line is %s;name is %s,value is %s,indicator2 is %s ", "get_cpuname",
               l.line.c_str(), l.name.c_str(), l.value.c_str(), kHardware);
      break;
    }
  }
  in.reset();
  MMI_LOGI("%s: end !", "get_cpuname");
  if (name.empty()) MMI_LOGE("%s:==test error==cpu_name is null,", "get_cpuname");
  return name;
}

std::string drivernode::getVendorName() {
  unique_fd fd(open_cloexec(kEmmcCid, O_RDONLY));
  if (!fd.ok()) {
    MMI_LOGE("%s:open vendor file fail: %s", "getVendorName", strerror(errno));
    return "err";
  }
  char cid[255] = {};
  const ssize_t n = read_fully(fd.get(), cid, sizeof(cid) - 1);
  // A read error gives an empty text, distinct from the "err" of a failed open. Otherwise the
  // first two characters are returned, for example "15" from a CID starting with "1501".
  if (n < 0) cid[0] = '\0';
  MMI_LOGI("getVendorName:%s----\n", cid);
  // The manufacturer byte, in hexadecimal.
  return std::string(cid, strnlen(cid, 2));
}

int drivernode::getSize(const char* path) {
  struct statfs fs = {};
  if (path == nullptr || statfs(path, &fs) != 0) {
    // statfs is not called for a null path, so errno would be stale; EFAULT stands in for it in
    // the message.
    MMI_LOGI("%s: %s\n", path ? path : "", strerror(path ? errno : EFAULT));
    return 0;
  }
  if (fs.f_blocks == 0) return 0;
  // Floating point keeps blocks times block size from overflowing: 1000 free blocks of 4096 bytes
  // give 4000 KiB. f_bfree also counts blocks reserved for privileged users.
  const long double kib =
      static_cast<long double>(fs.f_bfree) * static_cast<long double>(fs.f_bsize) / 1024.0L;
  // The limit is compared before the cast, because converting an out-of-range floating value to
  // int is undefined.
  return kib >= static_cast<long double>(INT_MAX) ? INT_MAX : static_cast<int>(kib);
}
