#pragma once
// The reader thread of the USB serial gadget port (ata/ata_port.h): it reads
// one chunk per pass and hands AT lines to detached line workers and binary
// custom-NV frames to a frame worker it waits for.
#include <utils/Thread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "ata/ata_chunk.h"
#include "fd_util.h"

class ataFactoryComm;

// The reader thread; the constructor starts it.
class ata_acm : public android::Thread {
 public:
  // Size of the reader's chunk buffer and of a frame worker's block.
  static constexpr unsigned int kBufferSize = 8192;

  explicit ata_acm(ataFactoryComm* comm);
  ~ata_acm() override;

  // Asks the reader to stop after the pass in progress; a pass blocked in
  // its read is woken. Does not wait.
  void requestExit() override;
  void closeCom();

  // Writes to whatever port is open at the time of the call; dropped (-1)
  // while the port is closed. Safe against a concurrent close.
  int writePort(const char* buf, unsigned int count);

  // Waits until every AT-line worker of every reader has answered. Workers
  // are detached and route through the hub, so the hub waits here before it
  // frees its tables and configuration.
  static void waitLineWorkers();

 private:
  // One AT line and the state of its continuation; each line has its own,
  // shared by the reader (which may append a continuation) and its worker.
  // Replies are written in the order the lines came (`turn`). Its worker
  // waits on the line's own condition, so that a line completed or a reply
  // written wakes that one worker, not every worker of a burst.
  struct at_line {
    std::string text;
    bool lineComplete = false;
    uint64_t turn = 0;
    std::condition_variable changed;  // completed, or its turn came
  };
  // The open port, shared with workers writing a reply, so a close never
  // lets a reply go to a reused descriptor: the last holder closes it.
  struct open_port;
  // A reference to the open port, null while it is closed.
  std::shared_ptr<open_port> openPort();

  bool threadLoop() override;
  void handleChunk(const char* buf, int count);
  // One line of a chunk, as if it had arrived alone.
  void handleLine(const std::string& text);
  void startLineWorker(const std::shared_ptr<at_line>& line);
  void runFrame(const std::string& frame);
  void refuseFrame(const std::string& frameStart);
  // With lineLock held: the reply of `turn` is written (or never will be).
  void finishTurn(uint64_t turn);
  // False when the exit was requested while waiting for the port.
  bool waitReadable(int fd);

  static void ata_acm_atWorker(const android::sp<ata_acm>& reader,
                               const std::shared_ptr<at_line>& line);
  // Adopts `arg`, a frame job the reader allocated, and frees it.
  static void* ata_acm_hexWorker(void* arg);
  void answerLine(const std::shared_ptr<at_line>& line);

  ataFactoryComm* hub;  // not owned; its acm_port and ata_callback
  // With lineLock held: marks the line complete and wakes its worker.
  static void completeLine(at_line* line);

  std::mutex lineLock;  // guards pendingLine, every at_line and the turns
  std::shared_ptr<at_line> pendingLine;  // the line waiting for a continuation
  std::map<uint64_t, std::shared_ptr<at_line>> waitingTurns;  // lines not yet answered
  uint64_t nextTurn = 0;                 // the turn of the next line stored
  uint64_t replyTurn = 0;                // the line whose reply goes out next
  std::set<uint64_t> finishedTurns;      // later lines already answered
  ata_chunk_splitter chunks{kBufferSize};  // the reader's own
  std::mutex portLock;                   // guards port
  std::shared_ptr<open_port> port;       // null while the port is closed
  std::atomic<bool> exitFlag{false};
  int32_t openRetries = 0;
  unique_fd wakeFd;  // eventfd signalled by requestExit
};
