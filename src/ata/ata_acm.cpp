// The USB serial gadget port and its reader thread.
#include "ata/ata_acm.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <new>

#include "ata/ataFactoryComm.h"
#include "ata/ata_custom_nv.h"
#include "ata/ata_msg.h"
#include "conf/interfaceConf.h"
#include "fd_util.h"
#include "utils/detached_thread.h"
#include "utils/file_utils.h"
#include "utils/mmi_log.h"

namespace {

const char kUsbStateNode[] = "/sys/class/android_usb/android0/state";

// Indexed by the speedIndex of initTermIO; open_usb passes 5, which is B115200.
const speed_t kSpeedByIndex[] = {B0,      B9600,   B19200,  B38400, B57600,
                                 B115200, B230400, B460800, B921600};

struct standard_rate {
  unsigned int rate;
  speed_t speed;
};
// The termios speed constants are codes rather than bits per second, so a numeric rate has to be
// looked up.
const standard_rate kStandardRates[] = {
    {0, B0},           {50, B50},           {75, B75},           {110, B110},
    {134, B134},       {150, B150},         {200, B200},         {300, B300},
    {600, B600},       {1200, B1200},       {1800, B1800},       {2400, B2400},
    {4800, B4800},     {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},   {115200, B115200},   {230400, B230400},   {460800, B460800},
    {500000, B500000}, {576000, B576000},   {921600, B921600},   {1000000, B1000000},
    {1152000, B1152000}, {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000},
    {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

const char kOkReply[] = "\r\nOK\r\n";
const char kNotAtReply[] = "\r\nNOT AT COMMAND\r\n";

// A steady clock keeps the splitter's timing free of jumps when the wall clock is set.
long steady_ms() {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count());
}

}  // namespace

// A state node that cannot be opened counts as plugged in, so the reader still runs where the node
// does not exist.
bool is_usb_state_plugin() {
  unique_fd fd(open_cloexec(kUsbStateNode, O_RDONLY));
  if (!fd.ok()) {
    MMI_LOGD("Failed to open:/sys/class/android_usb/android0/state ,error:%s", strerror(errno));
    return true;
  }
  // "CONFIGURED" is exactly ten letters, so reading ten bytes leaves out the newline after it, and
  // the eleventh byte stays zero for strcmp.
  char state[11] = {0};
  read_fully(fd.get(), state, 10);
  fd.reset();
  MMI_LOGI("usb state:%s", state);
  return strcmp(state, "CONFIGURED") == 0;
}

// A null path becomes an empty one, whose open fails, so the caller gets -1. Otherwise the caller
// owns the returned descriptor.
int open_usb(const char* path) {
  if (path == nullptr) path = "";
  const int fd = open_cloexec(path, O_RDWR | O_NOCTTY | O_SYNC);
  if (fd < 0) {
    MMI_LOGE("Open %s fail,error:%s", path, strerror(errno));
    return -1;
  }
  initTermIO(fd, 5);
  MMI_LOGD("Open usb success\r\n");
  return fd;
}

int open_usb() { return open_usb("/dev/ttyGS0"); }

void initTermIO(int fd, int speedIndex) {
  struct termios tio;
  memset(&tio, 0, sizeof(tio));
  tcgetattr(fd, &tio);
  tcflush(fd, TCIOFLUSH);
  // An index outside the table returns here: the queues have been flushed, but the line settings
  // and modem lines stay as they were.
  if (speedIndex < 0 || speedIndex > 8) return;
  cfsetispeed(&tio, kSpeedByIndex[speedIndex]);
  cfsetospeed(&tio, kSpeedByIndex[speedIndex]);
  tio.c_cflag |= CS8 | CREAD | CLOCAL | CRTSCTS;
  tio.c_cflag &= ~(CSTOPB | PARENB | PARODD);
  // Input is handed over as bytes rather than edited lines, without echo, and control bytes inside
  // a binary frame raise no signals.
  tio.c_lflag &= ~(ICANON | ECHO | ECHOE | ISIG);
  tio.c_iflag &= ~(INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
  tio.c_oflag &= ~(ONLCR | OCRNL | OFILL | OFDEL | NLDLY);
  // Up to two seconds between bytes, so a line sent in pieces arrives whole.
  tio.c_cc[VTIME] = 20;
  // Together with VTIME, a read returns once five bytes are in, or two seconds after the latest
  // byte when fewer came. A three-byte "AT\n" is therefore delivered after that gap.
  tio.c_cc[VMIN] = 5;
  if (tcsetattr(fd, TCSANOW, &tio) != 0) MMI_LOGD("set terminal parameter fail");
  int lines = TIOCM_DTR | TIOCM_RTS;
  if (ioctl(fd, TIOCMBIS, &lines) < 0) {
    MMI_LOGE("%s - Error during ioctl when initTermIO, code: %d", "initTermIO", errno);
  }
}

// Returns the byte count, 0 for no data, or -1 on an error or an unplugged port. A read that fills
// the buffer leaves no terminating zero, so callers must go by the count.
int read_a_line(int fd, char* buf, unsigned int size) {
  if (fd == -1) return -1;
  if (buf == nullptr) return -1;
  memset(buf, 0, size);
  if (size == 0) return 0;
  const ssize_t n = retry_eintr([&] { return ::read(fd, buf, size); });
  MMI_LOGI("ret_val:%d", static_cast<int>(n));
  if (n < 0) {
    MMI_LOGE("read error.");
    return -1;
  }
  // Checked after the read, so bytes that arrived just as the port was unplugged are dropped.
  if (!is_usb_state_plugin()) {
    MMI_LOGI("usb disaconnect.");
    return -1;
  }
  if (n == 0) {
    MMI_LOGI("no data");
    return 0;
  }
  return static_cast<int>(n);
}

int write_chars(int fd, const char* buf, unsigned int count) {
  if (fd == -1) return -1;
  MMI_LOGD("Enter write_chars()\n");
  if (buf == nullptr) count = 0;
  // All of it: a reply cut short would leave the station waiting.
  if (!write_fully(fd, buf, count)) return -1;
  return static_cast<int>(count);
}

int write_chars(int fd, const std::string& text) {
  return write_chars(fd, text.data(), static_cast<unsigned int>(text.size()));
}

int open_usb_port(int port, int speed, int bits, char parity, int stop) {
  // Ports count from 1 while the device nodes count from 0: port 1 is /dev/ttyGS0 and port 4 is
  // /dev/ttyGS3.
  if (port < 1 || port > 4) return -1;
  char path[20];
  snprintf(path, sizeof(path), "%s%d", "/dev/ttyGS", port - 1);
  unique_fd fd(open_cloexec(path, O_RDWR | O_NOCTTY | O_NONBLOCK));
  if (!fd.ok()) {
    MMI_LOGE("open error.");
    return -1;
  }
  if (set_baudrate_length_parity_stopbits(fd.get(), static_cast<unsigned int>(speed), bits, parity,
                                          stop) == -1) {
    return -1;
  }
  // Hands the descriptor to the caller; on the failure returns above, unique_fd closes it.
  return fd.release();
}

int set_baudrate_length_parity_stopbits(int fd, unsigned int speed, int bits, char parity,
                                        int stop) {
  if (fd == -1) return -1;
  struct termios tio;
  if (tcgetattr(fd, &tio) != 0) return -1;
  tcflush(fd, TCIOFLUSH);
  const standard_rate* found = nullptr;
  for (const standard_rate& r : kStandardRates) {
    if (r.rate == speed) {
      found = &r;
      break;
    }
  }
  if (found != nullptr) {
    cfsetispeed(&tio, found->speed);
    cfsetospeed(&tio, found->speed);
    printf("Standard baud\r");
    MMI_LOGI("Standard baud");
  } else {
    printf("Custom baud\r");
    MMI_LOGI("Custom baud\r\n");
  }
  fflush(stdout);
  if (tcsetattr(fd, TCSANOW, &tio) != 0) return -1;

  tio.c_cc[VTIME] = 1;
  tio.c_cc[VMIN] = 1;
  // The character size is a field of several bits, so it is cleared before one of the CS values is
  // set in it.
  tio.c_cflag &= ~CSIZE;
  switch (bits) {
    case 5: tio.c_cflag |= CS5; break;
    case 6: tio.c_cflag |= CS6; break;
    case 7: tio.c_cflag |= CS7; break;
    default: tio.c_cflag |= CS8; break;
  }
  // PARENB turns parity on and PARODD picks odd over even. A letter other than o or e, in either
  // case, means no parity and no input check.
  switch (parity) {
    case 'o':
    case 'O':
      tio.c_cflag |= PARENB | PARODD;
      tio.c_iflag |= INPCK;
      break;
    case 'e':
    case 'E':
      tio.c_cflag |= PARENB;
      tio.c_cflag &= ~PARODD;
      tio.c_iflag |= INPCK;
      break;
    default:
      tio.c_cflag &= ~(PARENB | PARODD);
      tio.c_iflag &= ~INPCK;
      break;
  }
  if (stop == 2) {
    tio.c_cflag |= CSTOPB;
  } else {
    tio.c_cflag &= ~CSTOPB;
  }
  tio.c_iflag &= ~(INLCR | IGNCR | ICRNL | IXON | IXOFF);
  tio.c_lflag &= ~(ICANON | ECHO | ECHOE | ISIG);
  tio.c_oflag &= ~(ONLCR | OCRNL | OFILL | OFDEL | NLDLY);
  if (tcsetattr(fd, TCSANOW, &tio) != 0) return -1;
  // Drops bytes that came in under the earlier framing.
  tcflush(fd, TCIOFLUSH);
  printf("setting apply done\r");
  fflush(stdout);
  MMI_LOGI("setting apply done\r\n");
  return 0;
}

// ---------------------------------------------------------------------------

struct ata_acm::open_port {
  explicit open_port(int descriptor) : fd(descriptor) {}
  unique_fd fd;
};

namespace {

// AT-line workers that have not finished routing their line. Never
// destroyed: detached workers may still end while the process exits.
struct line_workers {
  std::mutex lock;
  std::condition_variable idle;
  // Guarded by lock, and counted over the whole process, so workers of an earlier reader are
  // included.
  int live = 0;
};

line_workers& lineWorkers() {
  static auto* workers = new line_workers();
  return *workers;
}

void lineWorkerStarted() {
  line_workers& w = lineWorkers();
  std::lock_guard<std::mutex> hold(w.lock);
  w.live++;
}

void lineWorkerEnded() {
  line_workers& w = lineWorkers();
  std::lock_guard<std::mutex> hold(w.lock);
  if (--w.live == 0) w.idle.notify_all();
}

}  // namespace

// Blocks without a time limit. The reader has to be stopped first, or it could start another
// worker right after the count reached zero.
void ata_acm::waitLineWorkers() {
  line_workers& w = lineWorkers();
  std::unique_lock<std::mutex> hold(w.lock);
  w.idle.wait(hold, [&w] { return w.live == 0; });
}

ata_acm::ata_acm(ataFactoryComm* comm) : android::Thread(true), hub(comm) {
  MMI_LOGI("ata_acm");
  // Made before run(), because the new thread may poll it at once.
  wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  run("ata_acm", 0, 0);
}

ata_acm::~ata_acm() {
  mmi_log_print(3, __LINE__, __FILE__, "closeCom", "close com");
  {
    std::lock_guard<std::mutex> hold(portLock);
    port.reset();
  }
  portFd = -1;
  // Closed here and not in requestExit(), since the reader thread may still be polling it then.
  if (wakeFd >= 0) ::close(wakeFd);
  mmi_log_print(3, __LINE__, __FILE__, "~ata_acm", "ata_acm exit.");
}

void ata_acm::requestExit() {
  android::Thread::requestExit();
  MMI_LOGI("requestExit");
  // Set before the wake-up, so the woken thread finds it. The event is not read back, so wakeFd
  // stays readable and later waits end at once too.
  exitFlag = true;
  if (wakeFd >= 0) {
    const uint64_t one = 1;
    write_fully(wakeFd, &one, sizeof(one));
  }
}

void ata_acm::closeCom() {
  MMI_LOGI("close com");
  std::lock_guard<std::mutex> hold(portLock);
  // A worker still writing keeps its own reference; the descriptor is closed
  // when the last one goes, so it is never reused under a reply.
  port.reset();
  portFd = -1;
}

// Takes its own reference under the lock and writes after releasing it, so a slow station does not
// hold up closeCom(). Returns -1 when no port is open.
int ata_acm::writePort(const char* buf, unsigned int count) {
  std::shared_ptr<open_port> target;
  {
    std::lock_guard<std::mutex> hold(portLock);
    target = port;
  }
  if (target == nullptr) return -1;
  return write_chars(target->fd.get(), buf, count);
}

// False means the reader was asked to stop; true means the port has data or a fault for the read
// to find.
bool ata_acm::waitReadable(int fd) {
  struct pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
  nfds_t count = wakeFd >= 0 ? 2 : 1;
  for (;;) {
    if (exitFlag) return false;
    int n = poll(fds, count, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      return true;  // let the read report the fault
    }
    // Looked at before the port, so a stop request wins when both are ready.
    if (count == 2 && (fds[1].revents & POLLIN) != 0) return false;
    if (fds[0].revents != 0) return true;
  }
}

// One pass: wait until plugged in, open the port if needed, then read and handle one chunk.
// android::Thread calls this again as long as it returns true.
bool ata_acm::threadLoop() {
  while (!is_usb_state_plugin()) {
    if (exitFlag) return false;
    if (portFd != -1) {
      MMI_LOGI("usb wipe out,close serial port.");
      closeCom();
    }
    f_usleep(1000000);
  }

  if (portFd == -1) {
    f_usleep(100000);
    std::string path = (hub != nullptr && hub->conf != nullptr) ? hub->conf->acm_port : "";
    int fd = open_usb(path.c_str());
    if (fd < 0) {
      f_usleep(500000);
      openRetries++;
      // Each failed try sleeps 600 ms in all, so the eleventh in a row ends the reader after about
      // 6.6 seconds. A successful open resets the count.
      if (openRetries >= 11) requestExit();
      return !exitFlag;
    }
    std::lock_guard<std::mutex> hold(portLock);
    port = std::make_shared<open_port>(fd);
    portFd = fd;
  }

  openRetries = 0;
  const int fd = portFd;
  if (!waitReadable(fd)) return !exitFlag;
  char buffer[kBufferSize];
  int count = read_a_line(fd, buffer, kBufferSize);
  // After a failed or empty read the next pass checks the USB state again, and closes the port
  // there if it was unplugged.
  if (count < 1) return !exitFlag;
  handleChunk(buffer, count);
  return !exitFlag;
}

// Pieces are handled in the order they arrived, on the reader thread. A text line is handed to a
// worker of its own, while a frame holds the reader until it is answered.
void ata_acm::handleChunk(const char* buf, int count) {
  for (ata_chunk_splitter::piece& p :
       chunks.split(buf, static_cast<size_t>(count), steady_ms())) {
    switch (p.what) {
      case ata_chunk_splitter::kind::kText: handleLine(p.bytes); break;
      case ata_chunk_splitter::kind::kFrame: runFrame(p.bytes); break;
      case ata_chunk_splitter::kind::kFrameTooLong: refuseFrame(p.bytes); break;
    }
  }
}

// Text with an AT prefix starts a new line; other text continues the pending line if that is still
// open, or is answered on the spot. For example "AT+X=1" followed in time by ",2\r\n" becomes the
// one line "AT+X=1,2\r\n".
void ata_acm::handleLine(const std::string& text) {
  if (begins_with_at_prefix(text)) {
    std::unique_lock<std::mutex> hold(lineLock);
    if (pendingLine != nullptr && !pendingLine->lineComplete) {
      // Release the earlier line and give its worker a moment to take it.
      pendingLine->lineComplete = true;
      lineChanged.notify_all();
      hold.unlock();
      f_usleep(20000);
      hold.lock();
    }
    auto line = std::make_shared<at_line>();
    line->text = text;
    // Turns are given out under the lock in order of arrival, and answerLine() sends the replies
    // in that order.
    line->turn = nextTurn++;
    pendingLine = line;
    // Released first because startLineWorker() takes lineLock itself when the thread cannot be
    // started.
    hold.unlock();
    startLineWorker(line);
    return;
  }

  bool continuation = false;
  {
    std::lock_guard<std::mutex> hold(lineLock);
    if (pendingLine != nullptr && !pendingLine->lineComplete) {
      pendingLine->text += text;
      // A line sent in several pieces waits on until its line end.
      if (pendingLine->text.find('\n') != std::string::npos) {
        pendingLine->lineComplete = true;
        lineChanged.notify_all();
      }
      continuation = true;
    }
  }
  // A continuation gets no answer of its own, since the worker replies for the joined line.
  if (!continuation) {
    if (text.find("AT") != std::string::npos) {
      writePort(kOkReply, sizeof(kOkReply) - 1);
    } else {
      writePort(kNotAtReply, sizeof(kNotAtReply) - 1);
    }
  }
  // Logged as the reader's pass, of which this is a step.
  mmi_log_print(3, __LINE__, __FILE__, "threadLoop", "NOT AT COMMAND:%s", text.c_str());
}

// The caller holds lineLock. Turns may finish out of order when a line is dropped: with replyTurn
// at 3, finishing 4 only stores it, and finishing 3 then moves replyTurn on to 5.
void ata_acm::finishTurn(uint64_t turn) {
  finishedTurns.insert(turn);
  while (finishedTurns.erase(replyTurn) != 0) replyTurn++;
  lineChanged.notify_all();
}

void ata_acm::startLineWorker(const std::shared_ptr<at_line>& line) {
  // Counted before the thread starts, so waitLineWorkers() cannot miss a worker that is just
  // beginning.
  lineWorkerStarted();
  android::sp<ata_acm> reader(this);
  if (start_detached([reader, line] { ata_acm_atWorker(reader, line); })) return;
  // No worker: the line is dropped, and must not swallow the next chunk
  // nor hold up the replies of the lines after it.
  lineWorkerEnded();
  MMI_LOGE("start ata_acm_atWorker fail.");
  std::lock_guard<std::mutex> hold(lineLock);
  line->lineComplete = true;
  if (pendingLine == line) pendingLine.reset();
  finishTurn(line->turn);
}

void ata_acm::ata_acm_atWorker(const android::sp<ata_acm>& reader,
                               const std::shared_ptr<at_line>& line) {
  reader->answerLine(line);
  // The hub may go once this is counted; the job holds the reader until it is destroyed.
  lineWorkerEnded();
}

void ata_acm::answerLine(const std::shared_ptr<at_line>& line) {
  // Up to 200 ms for a continuation, ended early when one completes the
  // line or a newer line releases it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  std::string copy;
  {
    std::unique_lock<std::mutex> hold(lineLock);
    lineChanged.wait_until(hold, deadline, [&] { return line->lineComplete; });
    // Copied under the lock because the reader thread may still append to the text.
    copy = line->text;
  }

  ata_msg_t message;
  std::string reply;
  // Text that does not parse is not routed, yet a reply is still built, and the turn is still used
  // up.
  if (ATA_format_cmd_string(message, copy) && hub != nullptr) hub->ata_callback(&message);
  ATA_result_process(&message, reply);

  // A station matches replies to its lines by their order.
  {
    std::unique_lock<std::mutex> hold(lineLock);
    // There is no time limit, so each turn handed out has to reach finishTurn(), or the replies
    // after it would wait for good.
    lineChanged.wait(hold, [&] { return replyTurn == line->turn; });
  }
  // Written without the lock but before finishTurn(), so the next line's reply cannot mix with
  // this one.
  writePort(reply.data(), static_cast<unsigned int>(reply.size()));

  std::lock_guard<std::mutex> hold(lineLock);
  line->lineComplete = true;
  // A newer line may have taken the place by now, and it must stay pending.
  if (pendingLine == line) pendingLine.reset();
  finishTurn(line->turn);
}

namespace {

struct frame_job {
  ata_acm* reader;
  int count;
  // Holds the request and then the reply, which is built in place, hence the full buffer size
  // whatever the frame's length.
  char block[ata_acm::kBufferSize];
};

}  // namespace

// Waits for the worker it starts, so the plain reader pointer in the job stays valid. When the job
// cannot be allocated, the frame goes unanswered.
void ata_acm::runFrame(const std::string& frame) {
  auto* job = new (std::nothrow) frame_job;
  if (job == nullptr) return;
  job->reader = this;
  job->count = static_cast<int>(frame.size());
  memset(job->block, 0, kBufferSize);
  memcpy(job->block, frame.data(), std::min<size_t>(frame.size(), kBufferSize));
  pthread_t thread;
  if (pthread_create(&thread, nullptr, &ata_acm::ata_acm_hexWorker, job) == 0) {
    pthread_join(thread, nullptr);
  } else {
    ata_acm_hexWorker(job);  // answered on the reader instead
  }
}

// Copies at most the first 32 bytes of the frame, from which the refusal is built in place.
void ata_acm::refuseFrame(const std::string& frameStart) {
  char reply[32] = {0};
  const size_t n = std::min(frameStart.size(), sizeof(reply));
  memcpy(reply, frameStart.data(), n);
  const int length =
      refuse_custom_nv_frame(reply, static_cast<int>(n), static_cast<int>(sizeof(reply)));
  MMI_LOGE("frame longer than %u bytes refused", kBufferSize);
  writePort(reply, static_cast<unsigned int>(length > 0 ? length : 0));
}

// Owns the job and deletes it, whether it runs on its own thread or is called directly by
// runFrame(). A length of zero or less sends no bytes.
void* ata_acm::ata_acm_hexWorker(void* arg) {
  auto* job = static_cast<frame_job*>(arg);
  int length = hex_cmd_opt_custom_nv(job->block, job->count, static_cast<int>(kBufferSize));
  job->reader->writePort(job->block, static_cast<unsigned int>(length > 0 ? length : 0));
  delete job;
  return nullptr;
}
