// Memory, storage and processor probes over the phone's fixed paths. The
// relative paths resolve against "/", and the profile's /proc files are
// bound over procfs, so a test rewrites /proc/meminfo and /proc/partitions.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "control/hardwareinfo_control.h"
#include "hal/drivernode.h"
#include "hal/hal_fixture.h"

namespace {


constexpr const char* kBootDevice = "/dev/block/bootdevice";

// Points the boot device link at the given target, or leaves no link at all for nullptr. The old
// link is removed first because symlink fails on an existing name. The ASSERT leaves only this
// helper, so after a failure the calling test still runs on.
void setBootDevice(const char* target) {
  unlink(kBootDevice);
  if (target != nullptr) {
    sim_root::writeNode(std::string(target) + "/.keep", "");
    ASSERT_EQ(symlink(target, kBootDevice), 0);
  }
}

std::string meminfo(long kib) {
  return "MemTotal:       " + std::to_string(kib) + " kB\nMemFree:          10000 kB\n";
}

// One whole disk "sdX" per entry, with a partition of it that must not count.
std::string partitions(const std::vector<long long>& disks) {
  std::string t = "major minor  #blocks  name\n\n";
  char letter = 'a';
  for (long long kib : disks) {
    // For a single 57 GiB disk this writes sda with 59768832 blocks and sda1 with half of that.
    t += "   8        0  " + std::to_string(kib) + " sd" + letter + "\n";
    t += "   8        1  " + std::to_string(kib / 2) + " sd" + letter + "1\n";
    ++letter;
  }
  // A card that must not be added either: its roughly 7 GiB would lift a 57 GiB disk past 64.
  t += " 179        0    7634944 mmcblk1\n";
  return t;
}

// One GiB counted in KiB, the unit of both /proc files. In 512-byte sectors the same size is 2 *
// kGiB.
constexpr long long kGiB = 1048576;

class Probes : public testing::Test {
 protected:
  void SetUp() override {
    sim_hwinfo::writeTable("");
    hal_test::writeConfig(R"({"driver_node": {}})");
    // The probes open relative paths such as proc/cpuinfo, and one test changes the working
    // directory, so each test starts again from the root.
    ASSERT_EQ(chdir("/"), 0);
    sim_log::clear();
  }
  interfaceConf conf_;
};

TEST_F(Probes, RamSizeIsTheNominalGigabytes) {
  // A reading a little under a nominal size is reported as that size, because the kernel shows
  // less than is fitted. Sizes that fall between two ranges, zero and absurdly large values all
  // give -1.
  const struct {
    const char* text;
    int expected;
  } kCases[] = {
      {"MemTotal: 3984588 kB\n", 4},  // 3.8 GiB
      {"MemTotal: 5767168 kB\n", 6},  // 5.5 GiB
      {"MemTotal: 7654604 kB\n", 8},  // 7.3 GiB
      {"MemTotal: 1048576 kB\n", 1},
      {"MemTotal: 849346 kB\n", 1},   // 81 % of 1 GiB, the lower bound
      {"MemTotal: 849345 kB\n", -1},
      {"MemTotal: 1572864 kB\n", -1},  // 1.5 GiB: between the ranges of 1 and 2
      {"MemTotal: 0 kB\n", -1},
      {"MemTotal: 99999999999999 kB\n", -1},
      {"MemFree: 100 kB\nMemTotal:\t 3984588 kB\n", 4},
      {"\nMemTotal: 3984588 kB\n", -1},  // a line without ':' has an empty name, which matches
      {"MemFree: 100 kB\n", -1},
  };
  drivernode dn(&conf_);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    sim_root::writeNode("/proc/meminfo", c.text);
    EXPECT_EQ(dn.getRamSize(), c.expected);
  }
  // The last case left a file without MemTotal, so a good one is written again to check the
  // success line.
  sim_root::writeNode("/proc/meminfo", meminfo(3984588));
  dn.getRamSize();
  EXPECT_TRUE(sim_log::logged("", "getRamSize:==test ok==value is 3984588,ramsize is 4,i = 4"));
}

TEST_F(Probes, RomSizeFromTheFlashNameOrTheDisks) {
  const std::string flashName = "/sys/bus/scsi/devices/0:0:0:0/flash_name";
  drivernode dn(&conf_);
  setBootDevice("/dev/block/platform/soc/1d84000.ufshc");

  // A flash name wins without any tolerance check.
  sim_root::writeNode("/proc/partitions", partitions({57 * kGiB}));
  // The disks add up to 57 GiB, which alone would give 64, so 256 and 128 must come from the name.
  // The number is taken after the last underscore, so the 8 in "KM_8EL_128GB" is ignored. "xGB"
  // gives -1 without trying the disks, while a bare "_" falls back to them.
  const struct {
    const char* name;
    int expected;
  } kNames[] = {{"H9HQ16AF_256GB", 256}, {"KM_8EL_128GB\n", 128}, {"H9HQ16AF_xGB", -1},
                {"_", 64}};
  for (const auto& n : kNames) {
    SCOPED_TRACE(n.name);
    sim_root::writeNode(flashName, n.name);
    EXPECT_EQ(dn.getRomSize(), n.expected);
  }
  // While the flash name exists the disk sizes below would not decide the result.
  sim_root::removeNode(flashName);

  // The first row adds up to exactly 119 GiB, about 93 % of 128. The last row makes 6291456000
  // KiB, which does not fit in 32 bits and must not wrap round to a plausible size.
  const struct {
    std::vector<long long> disks;
    int expected;
  } kDisks[] = {
      {{119 * kGiB - 8192, 4096, 4096}, 128},
      {{57 * kGiB}, 64},
      {{110 * kGiB}, -1},  // below 88 % of 128 GiB, above 64 GiB
      {{3000 * kGiB, 3000 * kGiB}, -1},  // beyond every nominal size, no wrap
  };
  for (const auto& d : kDisks) {
    sim_root::writeNode("/proc/partitions", partitions(d.disks));
    EXPECT_EQ(dn.getRomSize(), d.expected) << d.disks[0];
  }
  // 57 * 1048576 is 59768832, so neither the partition nor the card was added.
  EXPECT_TRUE(sim_log::logged("", "UFS device found, size = 59768832.000000 K"));
}

TEST_F(Probes, RomSizeFromSectorsWithoutDisksOrOnEmmc) {
  drivernode dn(&conf_);
  setBootDevice("/dev/block/platform/soc/1d84000.ufshc");
  // With no sd disk in the table, the size has to come from the sector counts under
  // /sys/class/block.
  sim_root::writeNode("/proc/partitions", "major minor  #blocks  name\n 179 0 100 mmcblk0\n");
  for (char c = 'a'; c <= 'z'; ++c) sim_root::removeNode(std::string("/dev/block/sd") + c);
  sim_root::writeNode("/dev/block/sda", "");
  sim_root::writeNode("/dev/block/sdc", "");
  sim_root::writeNode("/sys/class/block/sda/size", std::to_string(2 * 119 * kGiB - 1000) + "\n");
  sim_root::writeNode("/sys/class/block/sdc/size", "1000\n");
  // The 1000 sectors of sdc make up for the 1000 missing from sda. The gap at sdb is logged but
  // does not stop the search. The sum is in sectors, and half of it in KiB is 119 GiB, hence 128
  // below.
  EXPECT_EQ(dn.getRealRomSize(), 2 * 119 * kGiB);
  EXPECT_EQ(dn.getRomSize(), 128);
  EXPECT_TRUE(sim_log::logged("", "No /dev/block/sdb ,READ Disk ERROR !!!"));
  // A disk whose size node cannot be read makes the whole sum 0.
  sim_root::removeNode("/sys/class/block/sdc/size");
  EXPECT_EQ(dn.getRealRomSize(), 0);
  EXPECT_TRUE(sim_log::logged("", "read file /sys/class/block/sdc/size ERROR !!!"));
  // Sectors past the 32-bit range are clamped, never wrapped.
  sim_root::writeNode("/sys/class/block/sdc/size", "2147483647\n");
  EXPECT_EQ(dn.getRealRomSize(), 2147483647);

  setBootDevice("/dev/block/platform/soc/7824900.sdhci");
  sim_root::writeNode("/sys/class/block/mmcblk0/size", std::to_string(2 * 57 * kGiB) + "\n");
  EXPECT_EQ(dn.getRealRomSize(), 2 * 57 * kGiB);
  EXPECT_EQ(dn.getRomSize(), 64);
  sim_root::removeNode("/sys/class/block/mmcblk0/size");
  // An unreadable size gives 0 sectors, which getRomSize then turns into -1.
  EXPECT_EQ(dn.getRealRomSize(), 0);
  EXPECT_TRUE(sim_log::logged("", "emmc not deteced"));
  EXPECT_EQ(dn.getRomSize(), -1);
}

TEST_F(Probes, MemoryTypeFollowsTheBootDevice) {
  drivernode dn(&conf_);
  setBootDevice("/dev/block/platform/soc/1d84000.ufshc");
  EXPECT_EQ(dn.get_MemType(), "UFS");
  setBootDevice("/dev/block/platform/soc/7824900.sdhci");
  EXPECT_EQ(dn.get_MemType(), "EMMC");
  setBootDevice(nullptr);
  // Without a link to read, the answer falls back to EMMC, so that answer alone does not prove the
  // storage type.
  EXPECT_EQ(dn.get_MemType(), "EMMC");
  EXPECT_TRUE(sim_log::logged("", "read bootdevice fail"));
}

TEST_F(Probes, CpuFrequencyAndCoreControl) {
  const std::string ctl = "/sys/devices/system/cpu/cpu0/core_ctl/";
  sim_root::writeNode("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "2841600\n");
  drivernode dn(&conf_);
  // The single character after '-' plus one is taken as the core count: '7' means 8 cores and
  // turns core control on, '5' means 6 and does not. Without a digit in the expected place the
  // count is wrong and no frequency is returned.
  const struct {
    const char* present;
    const char* freq;
    bool coreControl;
  } kCases[] = {
      {"0-7\n", "2841600", true},
      {"0-5\n", "2841600", false},
      {"0-11\n", "2841600", false},  // the character after '-' counts: 2 cores
      {"0\n", "", false},
      {"-7\n", "", false},
      {"0-\n", "", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.present);
    sim_root::writeNode("/sys/devices/system/cpu/present", c.present);
    // Reset for each case, since the eight-core case changes these files and the later ones must
    // show that they leave them alone.
    for (const char* f : {"max_cpus", "min_cpus"}) sim_root::writeNode(ctl + f, "8");
    sim_root::writeNode("/sys/devices/system/cpu/cpu0/online", "0");
    EXPECT_EQ(dn.getcpuFreq(), c.freq);
    EXPECT_EQ(sim_root::readNode(ctl + "max_cpus"), c.coreControl ? "4\n" : "8");
    EXPECT_EQ(sim_root::readNode(ctl + "min_cpus"), c.coreControl ? "4\n" : "8");
    EXPECT_EQ(sim_root::readNode("/sys/devices/system/cpu/cpu0/online"),
              c.coreControl ? "1\n" : "0");
  }
  EXPECT_TRUE(sim_log::logged("", "FFBM CPU: The core count is wrong"));
  sim_root::removeNode("/sys/devices/system/cpu/present");
  EXPECT_EQ(dn.getcpuFreq(), "");
  EXPECT_TRUE(sim_log::logged("", "FFBM CPU: Cannot read the core count of CPU"));
}

TEST_F(Probes, CpuNameAndEmmcVendor) {
  drivernode dn(&conf_);
  // The whole name has to match, so "Hard" is passed over, and the first Hardware line wins over
  // the second.
  sim_root::writeNode("/proc/cpuinfo",
                      "processor\t: 0\nBogoMIPS\t: 38.40\nHard\t: no\nHardware\t: VQ8250 SoC\n"
                      "Hardware\t: second\n");
  EXPECT_EQ(dn.get_cpuname(), "VQ8250 SoC");
  sim_root::writeNode("/proc/cpuinfo", "processor\t: 0\n");
  // A file without the Hardware line gives an empty name, whereas one that cannot be opened gives
  // "erro", as checked further down.
  EXPECT_EQ(dn.get_cpuname(), "");
  EXPECT_TRUE(sim_log::logged("", "get_cpuname:==test error==cpu_name is null,"));

  sim_root::writeNode("/sys/block/mmcblk0/device/cid", "150100514a3235354202b6e5f7a2a900\n");
  // The vendor is the first two characters of the cid text, returned as they stand.
  EXPECT_EQ(dn.getVendorName(), "15");
  sim_root::removeNode("/sys/block/mmcblk0/device/cid");
  EXPECT_EQ(dn.getVendorName(), "err");

  // The relative paths follow the working directory.
  mkdir("/tmp/elsewhere", 0755);
  // From here proc/cpuinfo and proc/meminfo resolve below /tmp/elsewhere, where neither exists.
  ASSERT_EQ(chdir("/tmp/elsewhere"), 0);
  EXPECT_EQ(dn.get_cpuname(), "erro");
  EXPECT_EQ(dn.getRamSize(), -1);
  EXPECT_TRUE(sim_log::logged("", "file(proc/cpuinfo) open failed, error=No such file or directory\n"));
}

TEST_F(Probes, FreeSpace) {
  drivernode dn(&conf_);
  EXPECT_GT(dn.getSize("/tmp"), 0);
  // A bad path and a null pointer both give 0, which a caller cannot tell from a full file system.
  EXPECT_EQ(dn.getSize("/no/such/path"), 0);
  EXPECT_EQ(dn.getSize(nullptr), 0);
}

}  // namespace
