// The serial port's free functions: gadget state, open and settings, read
// and write.
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "ata/ata_port.h"
#include "control/log_capture.h"
#include "station/pty_station.h"
#include "control/log_capture.h"
#include "support/sim_root.h"

namespace {

using serial_test::pty_station;

// Each test whose result depends on the gadget state writes or removes this node first, so it does
// not matter what an earlier test left there.
const char kStateNode[] = "/sys/class/android_usb/android0/state";

// CONFIGURED is exactly ten characters, so whatever follows them, a newline or an X, makes no
// difference. CONFIGURE with a newline is also ten bytes long, but its tenth byte differs and the
// answer is false. The comparison is case-sensitive, and an empty node counts as not configured.
TEST(UsbState, ConfiguredOnlyWhenTheFirstTenBytesSaySo) {
  struct Case {
    const char* node;
    bool configured;
  };
  const Case cases[] = {
      {"CONFIGURED\n", true},  {"CONFIGURED", true},     {"CONFIGUREDX", true},
      {"CONNECTED\n", false},  {"DISCONNECTED\n", false}, {"", false},
      {"configured\n", false}, {"CONFIGURE\n", false},
  };
  for (const Case& c : cases) {
    sim_root::writeNode(kStateNode, c.node);
    EXPECT_EQ(is_usb_state_plugin(), c.configured) << '"' << c.node << '"';
  }
}

// A node that cannot be opened is not read as an unplugged cable: the answer is true and the
// failure shows only in the log.
TEST(UsbState, MissingNodeCountsAsConfigured) {
  sim_root::removeNode(kStateNode);
  sim_log::clear();
  EXPECT_TRUE(is_usb_state_plugin());
  EXPECT_TRUE(sim_log::logged("is_usb_state_plugin", "Failed to open:/sys/class/android_usb/android0/state ,error:No such file or "
                     "directory"));
}

TEST(OpenUsb, ConfiguresARawPortAt115200) {
  pty_station pty;
  ASSERT_TRUE(pty.ok());
  sim_log::clear();

  int fd = open_usb(pty.slavePath().c_str());
  ASSERT_GE(fd, 0);
  struct termios tio;
  ASSERT_EQ(tcgetattr(fd, &tio), 0);
  // The settings are already copied into tio, so the descriptor is no longer needed for the checks
  // below.
  close(fd);

  EXPECT_EQ(cfgetispeed(&tio), static_cast<speed_t>(B115200));
  EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B115200));
  // CSIZE is a mask of several bits, so the masked value is compared with CS8 rather than tested
  // for being non-zero.
  EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(tio.c_cflag & (CSTOPB | PARENB | PARODD), 0u);
  EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ECHOE | ISIG), 0u);
  EXPECT_EQ(tio.c_iflag & (INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY), 0u);
  EXPECT_EQ(tio.c_oflag & (ONLCR | OCRNL), 0u);
  // With both values set, a read waits without limit for its first byte, then returns after five
  // bytes or once the line stays quiet for 20 tenths of a second.
  EXPECT_EQ(tio.c_cc[VMIN], 5);
  EXPECT_EQ(tio.c_cc[VTIME], 20);
  EXPECT_TRUE(sim_log::logged("open_usb", "Open usb success\r\n"));
  // A pseudo-terminal has no modem lines: the request fails and is logged.
  EXPECT_TRUE(sim_log::containsPart("initTermIO(): initTermIO - Error during ioctl when initTermIO, code: "));
}

TEST(OpenUsb, FailureIsLoggedWithThePath) {
  sim_log::clear();
  EXPECT_EQ(open_usb("/dev/ttyGS9"), -1);
  EXPECT_TRUE(sim_log::logged("open_usb", "Open /dev/ttyGS9 fail,error:No such file or directory"));
}

// The index selects a speed. Both -1 and 9 must be refused before any setting is written, so the
// control flags, local flags and VMIN are compared with a copy taken beforehand.
TEST(InitTermIO, SpeedIndexOutsideTheTableChangesNothing) {
  pty_station pty;
  ASSERT_TRUE(pty.ok());
  struct termios before;
  ASSERT_EQ(tcgetattr(pty.slave(), &before), 0);
  for (int index : {-1, 9}) {
    initTermIO(pty.slave(), index);
    struct termios after;
    ASSERT_EQ(tcgetattr(pty.slave(), &after), 0);
    EXPECT_EQ(after.c_cflag, before.c_cflag) << index;
    EXPECT_EQ(after.c_lflag, before.c_lflag) << index;
    EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]) << index;
  }
  // A valid index on the same port does take effect, which shows that the refusals above came from
  // the index and not from the port.
  initTermIO(pty.slave(), 1);
  struct termios slow;
  ASSERT_EQ(tcgetattr(pty.slave(), &slow), 0);
  EXPECT_EQ(cfgetospeed(&slow), static_cast<speed_t>(B9600));
}

// A pseudo-terminal always keeps eight bits without the parity-enable flag,
// so the checks stop at what it carries: odd parity, parity checking, stop
// bits, speed and the raw mode.
TEST(LineSettings, ParityStopBitsSpeedAndRawMode) {
  struct Case {
    unsigned int speed;
    int bits;
    char parity;
    int stop;
    speed_t expectSpeed;  // 0: the speed the port had
    bool parodd, inpck, cstopb;
  };
  // Parity letters work in either case: E sets only parity checking, O sets the odd flag as well,
  // and x means no parity. Two stop bits set CSTOPB, while 3 falls back to one. An unlisted speed
  // such as 12345 keeps the port's speed, and the call still returns 0, as it does for a length of
  // 9.
  const Case cases[] = {
      {9600, 7, 'E', 1, B9600, false, true, false},
      {115200, 8, 'o', 2, B115200, true, true, true},
      {4000000, 5, 'O', 1, B4000000, true, true, false},
      {12345, 6, 'x', 3, 0, false, false, false},
      {50, 9, 'e', 2, B50, false, true, true},
  };
  for (const Case& c : cases) {
    // A fresh terminal for each row keeps flags from carrying over, such as the CSTOPB set by the
    // second row into the third.
    pty_station pty;
    ASSERT_TRUE(pty.ok());
    struct termios before;
    ASSERT_EQ(tcgetattr(pty.slave(), &before), 0);
    ASSERT_EQ(set_baudrate_length_parity_stopbits(pty.slave(), c.speed, c.bits, c.parity, c.stop), 0)
        << c.speed;
    struct termios tio;
    ASSERT_EQ(tcgetattr(pty.slave(), &tio), 0);
    speed_t want = c.expectSpeed == 0 ? cfgetospeed(&before) : c.expectSpeed;
    EXPECT_EQ(cfgetospeed(&tio), want) << c.speed;
    EXPECT_EQ((tio.c_cflag & PARODD) != 0, c.parodd) << c.speed;
    EXPECT_EQ((tio.c_iflag & INPCK) != 0, c.inpck) << c.speed;
    EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.cstopb) << c.speed;
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ECHOE | ISIG), 0u);
    EXPECT_EQ(tio.c_iflag & (INLCR | IGNCR | ICRNL | IXON | IXOFF), 0u);
    // Unlike the port from open_usb, which waits for five bytes, a read here can return as soon as
    // one byte has arrived.
    EXPECT_EQ(tio.c_cc[VMIN], 1);
    EXPECT_EQ(tio.c_cc[VTIME], 1);
  }
  EXPECT_EQ(set_baudrate_length_parity_stopbits(-1, 9600, 8, 'N', 1), -1);
}

TEST(OpenUsbPort, OnlyPortsOneToFourNameAGadgetPort) {
  pty_station pty;
  ASSERT_TRUE(pty.ok());
  // symlink fails if the name already exists, so any old entry goes first. The link then lets the
  // pseudo-terminal stand in for the gadget port.
  sim_root::removeNode("/dev/ttyGS0");
  ASSERT_EQ(symlink(pty.slavePath().c_str(), "/dev/ttyGS0"), 0);
  sim_log::clear();

  EXPECT_EQ(open_usb_port(0, 115200, 8, 'N', 1), -1);
  EXPECT_EQ(open_usb_port(5, 115200, 8, 'N', 1), -1);
  // Ports 0 and 5 are turned away before an open is tried, so the open error is not logged for
  // them. Port numbers count from one: 1 opens ttyGS0 and 2 looks for ttyGS1.
  EXPECT_FALSE(sim_log::logged("open_usb_port", "open error."));

  int fd = open_usb_port(1, 115200, 8, 'N', 1);
  EXPECT_GE(fd, 0);
  if (fd >= 0) close(fd);
  EXPECT_EQ(open_usb_port(2, 115200, 8, 'N', 1), -1);  // no /dev/ttyGS1
  EXPECT_TRUE(sim_log::logged("open_usb_port", "open error."));
}

TEST(ReadALine, ClosedPortEmptyBufferAndUnpluggedGadget) {
  pty_station pty;
  ASSERT_TRUE(pty.ok());
  char buf[16];
  EXPECT_EQ(read_a_line(-1, buf, sizeof(buf)), -1);
  // Nothing has been sent yet, so a zero-sized buffer has to return 0 without waiting for input.
  EXPECT_EQ(read_a_line(pty.slave(), buf, 0), 0);

  sim_root::writeNode(kStateNode, "CONFIGURED\n");
  // The filler makes the terminator visible: the sixth byte can only be zero if read_a_line wrote
  // it after the five bytes of hello.
  memset(buf, 'x', sizeof(buf));
  pty.send("hello");
  EXPECT_EQ(read_a_line(pty.slave(), buf, sizeof(buf)), 5);
  EXPECT_EQ(std::string(buf, 6), std::string("hello\0", 6));

  // What was read while the cable went away is dropped.
  sim_log::clear();
  sim_root::writeNode(kStateNode, "DISCONNECTED\n");
  pty.send("again");
  EXPECT_EQ(read_a_line(pty.slave(), buf, sizeof(buf)), -1);
  EXPECT_TRUE(sim_log::logged("read_a_line", "usb disaconnect."));
}

TEST(WriteChars, WritesEveryByteAndNothingToAClosedPort) {
  pty_station pty;
  ASSERT_TRUE(pty.ok());
  sim_log::clear();
  EXPECT_EQ(write_chars(-1, std::string("x")), -1);
  EXPECT_FALSE(sim_log::logged("write_chars", "Enter write_chars()\n"));

  // The explicit length keeps the five zero bytes after SN1; built from the literal alone, the
  // string would stop at three characters.
  const std::string padded("SN1\0\0\0\0\0", 8);
  EXPECT_EQ(write_chars(pty.slave(), padded), 8);
  EXPECT_EQ(pty.receive(1000, 8), padded);
  // This overload takes a count, so only the first two of the three characters are sent.
  EXPECT_EQ(write_chars(pty.slave(), "abc", 2), 2);
  EXPECT_EQ(pty.receive(1000, 2), "ab");
  EXPECT_EQ(write_chars(pty.slave(), std::string()), 0);
  EXPECT_TRUE(sim_log::logged("write_chars", "Enter write_chars()\n"));
}

}  // namespace
