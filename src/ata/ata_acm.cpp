// The serial reader thread: one chunk per pass, AT lines to detached line
// workers, custom-NV frames to a frame worker it waits for.
#include "ata/ata_acm.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <new>

#include "ata/ataFactoryComm.h"
#include "ata/ata_custom_nv.h"
#include "ata/ata_msg.h"
#include "ata/ata_port.h"
#include "conf/interfaceConf.h"
#include "fd_util.h"
#include "utils/detached_thread.h"
#include "utils/file_utils.h"
#include "utils/mmi_log.h"

namespace {

const char kOkReply[] = "\r\nOK\r\n";
const char kNotAtReply[] = "\r\nNOT AT COMMAND\r\n";

// A steady clock keeps the splitter's timing free of jumps when the wall clock is set.
long steady_ms() {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count());
}

}  // namespace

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
  wakeFd.reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  run("ata_acm", 0, 0);
}

ata_acm::~ata_acm() {
  MMI_LOG_AS(3, "closeCom", "close com");
  {
    std::lock_guard<std::mutex> hold(portLock);
    port.reset();
  }
  MMI_LOG_AS(3, "~ata_acm", "ata_acm exit.");
}

void ata_acm::requestExit() {
  android::Thread::requestExit();
  MMI_LOGI("requestExit");
  exitFlag = true;
  if (wakeFd.ok()) {
    const uint64_t one = 1;
    write_fully(wakeFd.get(), &one, sizeof(one));
  }
}

void ata_acm::closeCom() {
  MMI_LOGI("close com");
  std::lock_guard<std::mutex> hold(portLock);
  // A worker still writing keeps its own reference; the descriptor is closed
  // when the last one goes, so it is never reused under a reply.
  port.reset();
}

std::shared_ptr<ata_acm::open_port> ata_acm::openPort() {
  std::lock_guard<std::mutex> hold(portLock);
  return port;
}

int ata_acm::writePort(const char* buf, unsigned int count) {
  const std::shared_ptr<open_port> target = openPort();
  if (target == nullptr) return -1;
  return write_chars(target->fd.get(), buf, count);
}

bool ata_acm::waitReadable(int fd) {
  struct pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd.get(), POLLIN, 0}};
  nfds_t count = wakeFd.ok() ? 2 : 1;
  for (;;) {
    if (exitFlag) return false;
    int n = poll(fds, count, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      return true;  // let the read report the fault
    }
    if (count == 2 && (fds[1].revents & POLLIN) != 0) return false;
    if (fds[0].revents != 0) return true;
  }
}

bool ata_acm::threadLoop() {
  while (!is_usb_state_plugin()) {
    if (exitFlag) return false;
    if (openPort() != nullptr) {
      MMI_LOGI("usb wipe out,close serial port.");
      closeCom();
    }
    f_usleep(1000000);
  }

  // The pass reads through its own reference, as the writers do, so a
  // concurrent close never leaves it reading a reused descriptor.
  std::shared_ptr<open_port> current = openPort();
  if (current == nullptr) {
    f_usleep(100000);
    std::string path = (hub != nullptr && hub->conf != nullptr) ? hub->conf->acm_port : "";
    int fd = open_usb(path.c_str());
    if (fd < 0) {
      f_usleep(500000);
      openRetries++;
      if (openRetries >= 11) requestExit();
      return !exitFlag;
    }
    current = std::make_shared<open_port>(fd);
    std::lock_guard<std::mutex> hold(portLock);
    port = current;
  }

  openRetries = 0;
  const int fd = current->fd.get();
  if (!waitReadable(fd)) return !exitFlag;
  char buffer[kBufferSize];
  int count = read_a_line(fd, buffer, kBufferSize);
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

void ata_acm::handleLine(const std::string& text) {
  if (begins_with_at_prefix(text)) {
    std::unique_lock<std::mutex> hold(lineLock);
    if (pendingLine != nullptr && !pendingLine->lineComplete) {
      // Release the earlier line and give its worker a moment to take it.
      completeLine(pendingLine.get());
      hold.unlock();
      f_usleep(20000);
      hold.lock();
    }
    auto line = std::make_shared<at_line>();
    line->text = text;
    line->turn = nextTurn++;
    pendingLine = line;
    waitingTurns[line->turn] = line;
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
      if (pendingLine->text.find('\n') != std::string::npos) completeLine(pendingLine.get());
      continuation = true;
    }
  }
  if (!continuation) {
    if (text.find("AT") != std::string::npos) {
      writePort(kOkReply, sizeof(kOkReply) - 1);
    } else {
      writePort(kNotAtReply, sizeof(kNotAtReply) - 1);
    }
  }
  // Logged as the reader's pass, of which this is a step.
  MMI_LOG_AS(3, "threadLoop", "NOT AT COMMAND:%s", text.c_str());
}

void ata_acm::completeLine(at_line* line) {
  line->lineComplete = true;
  line->changed.notify_one();
}

void ata_acm::finishTurn(uint64_t turn) {
  waitingTurns.erase(turn);
  finishedTurns.insert(turn);
  while (finishedTurns.erase(replyTurn) != 0) replyTurn++;
  // Only the worker whose reply goes out next has anything to do now.
  auto next = waitingTurns.find(replyTurn);
  if (next != waitingTurns.end()) next->second->changed.notify_one();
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
    line->changed.wait_until(hold, deadline, [&] { return line->lineComplete; });
    copy = line->text;
  }

  ata_msg_t message;
  std::string reply;
  if (ATA_format_cmd_string(message, copy) && hub != nullptr) hub->ata_callback(&message);
  ATA_result_process(&message, reply);

  // A station matches replies to its lines by their order.
  {
    std::unique_lock<std::mutex> hold(lineLock);
    line->changed.wait(hold, [&] { return replyTurn == line->turn; });
  }
  writePort(reply.data(), static_cast<unsigned int>(reply.size()));

  std::lock_guard<std::mutex> hold(lineLock);
  line->lineComplete = true;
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

void ata_acm::runFrame(const std::string& frame) {
  std::unique_ptr<frame_job> job(new (std::nothrow) frame_job);
  if (job == nullptr) {
    MMI_LOGE("frame job alloc fail, frame of %zu bytes dropped.", frame.size());
    return;
  }
  job->reader = this;
  job->count = static_cast<int>(frame.size());
  memset(job->block, 0, kBufferSize);
  memcpy(job->block, frame.data(), std::min<size_t>(frame.size(), kBufferSize));
  pthread_t thread;
  if (pthread_create(&thread, nullptr, &ata_acm::ata_acm_hexWorker, job.get()) == 0) {
    job.release();  // the worker's own now
    pthread_join(thread, nullptr);
  } else {
    ata_acm_hexWorker(job.release());  // answered on the reader instead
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

void* ata_acm::ata_acm_hexWorker(void* arg) {
  const std::unique_ptr<frame_job> job(static_cast<frame_job*>(arg));
  int length = hex_cmd_opt_custom_nv(job->block, job->count, static_cast<int>(kBufferSize));
  job->reader->writePort(job->block, static_cast<unsigned int>(length > 0 ? length : 0));
  return nullptr;
}
