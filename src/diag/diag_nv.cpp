// Diag NV client: NV requests on the diag library's callback channel, one
// transaction at a time, each waiting up to 2 seconds for the reply that
// process_diag_data stores.
#include "diag/diag_nv.h"

#include <diag_lsm.h>
#include <diagcmd.h>
#include <errno.h>
#include <semaphore.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "le_field.h"
#include "utils/mmi_log.h"

namespace {

constexpr int kReplyMax = 1200;
constexpr int kCmdDataMax = 1197;
constexpr int kNvPacketLen = 134;
constexpr int kSyncLen = 8;
constexpr int kSyncReplyLen = 14;
constexpr uint8_t kIdle = 0x9E;
constexpr int kReinitTries = 100;
constexpr int kWaitSeconds = 2;

// Serialises transactions of every thread; built at load.
std::mutex g_transaction;

struct ReplyBlock {
  uint8_t data[kReplyMax];
  uint32_t last_nv_item;
  int32_t len;
};

// What the callback shares with the waiting transaction. The callback runs
// on the diag library's thread without the transaction mutex, so the block
// and the pending code have a lock of their own; a reply that comes after
// its transaction ended finds the code idle and is refused.
struct Channel {
  sem_t replied;
  std::mutex mu;
  uint8_t pending = kIdle;
  ReplyBlock block{};
  Channel() { sem_init(&replied, 0, 0); }
};

// Never destroyed: the callback may still run while the process exits.
Channel& channel() {
  static Channel* c = new Channel;
  return *c;
}

bool isNvCommand(uint8_t cmd) { return cmd == DIAG_CMD_NV_READ || cmd == DIAG_CMD_NV_WRITE; }

// The stored reply's head, taken before the transaction lets go of it.
struct Stored {
  int len = 0;
  uint8_t head[3] = {0, 0, 0};
};

// The transaction of process_reply; the caller holds g_transaction.
Stored transact(const unsigned char* request, int reqlen, unsigned char* reply, int replylen) {
  Stored stored;
  if (request == nullptr || reqlen < 1) return stored;
  Channel& ch = channel();
  diag_switch_logging(DIAG_MODE_CALLBACK, nullptr);
  // A reply that came after an earlier time-out may have posted; drop it.
  while (sem_trywait(&ch.replied) == 0) {
  }
  {
    std::lock_guard<std::mutex> lock(ch.mu);
    memset(&ch.block, 0, sizeof(ch.block));
    ch.pending = request[0];
  }
  std::vector<unsigned char> out(request, request + reqlen);
  diag_callback_send_data(0, out.data(), reqlen);

  struct timespec deadline;
  clock_gettime(CLOCK_REALTIME, &deadline);
  deadline.tv_sec += kWaitSeconds;
  while (sem_timedwait(&ch.replied, &deadline) != 0 && errno == EINTR) {
  }

  std::lock_guard<std::mutex> lock(ch.mu);
  MMI_LOG_AS(3, "process_reply", "\n process_reply cmd id %d\n",
                ch.block.data[0]);
  int n = std::min(std::min(static_cast<int>(ch.block.len), kReplyMax), std::max(replylen, 0));
  if (reply != nullptr && n > 0) memcpy(reply, ch.block.data, n);
  stored.len = ch.block.len;
  memcpy(stored.head, ch.block.data, sizeof(stored.head));
  ch.pending = kIdle;
  diag_switch_logging(DIAG_MODE_USB, nullptr);
  return stored;
}

bool matches(const unsigned char* request, int reqlen, const Stored& s) {
  int need = isNvCommand(request[0]) ? 3 : 1;
  if (reqlen < need || s.len < need) return false;
  return memcmp(request, s.head, need) == 0;
}

// Sleeps 1 ms; an interrupted sleep is logged and repeated, at most three times.
void sleepOneMs() {
  struct timespec ts = {0, 1000 * 1000};
  for (int i = 0; i < 3 && nanosleep(&ts, nullptr) != 0 && errno == EINTR; i++) {
    MMI_LOG_AS(5, "send_comand_check_respond", "sleep error.");
  }
}

}  // namespace

void register_callback() { register_callback_as(__func__); }

void register_callback_as(const char* func) {
  static int context = 100;
  diag_register_callback(process_diag_data, &context);
  MMI_LOG_AS(3, func, "diag: register callback\n");
}

void process_reply(const unsigned char* request, int reqlen, unsigned char* reply, int replylen) {
  std::lock_guard<std::mutex> lock(g_transaction);
  transact(request, reqlen, reply, replylen);
}

void send_comand_check_respond(const unsigned char* request, int reqlen, unsigned char* reply,
                               int replylen) {
  if (request == nullptr || reqlen < 1) return;
  std::lock_guard<std::mutex> lock(g_transaction);
  Stored s = transact(request, reqlen, reply, replylen);
  if (matches(request, reqlen, s)) return;
  MMI_LOGI("\n send_comand_check_respond, NV operate fail, reinit DIAG, sendbuf[0] = %d, "
           "replybuf[0] = %d\n",
           request[0], s.head[0]);
  bool up = Diag_LSM_Init(nullptr);
  for (int i = 0; !up && i < kReinitTries; i++) {
    MMI_LOGI("init ...");
    sleepOneMs();
    up = Diag_LSM_Init(nullptr);
  }
  if (!up) {
    MMI_LOGE("send_comand_check_respond: Diag_LSM_Init() failed.");
    return;
  }
  register_callback();
  transact(request, reqlen, reply, replylen);
}

int process_diag_data(unsigned char* data, int len, void* /*context*/) {
  Channel& ch = channel();
  std::lock_guard<std::mutex> lock(ch.mu);
  MMI_LOGI("process_diag_data, pending: %d", ch.pending);
  if (data == nullptr || len < 1) return -1;
  if (data[0] != ch.pending) {
    MMI_LOGI(" process_diag_data, mismatch cmd_code(pending:%d,actual:%d)", ch.pending, data[0]);
    return -1;
  }
  int keep = std::min(len, kReplyMax);
  if (!isNvCommand(data[0])) {
    memcpy(ch.block.data, data, keep);
  } else {
    MMI_LOGI("NV read / write command: (%d,%d)\n", data[0], ch.block.last_nv_item);
    ch.block.last_nv_item = (len > 1 ? data[1] : 0) | (len > 2 ? data[2] << 8 : 0);
    // The frame's last five bytes (status, CRC, flag) stay out of the data.
    std::unique_ptr<uint8_t[]> plain(new uint8_t[len]());
    int count = len - 5;
    int o = 0;
    for (int i = 0; i < count; i++) {
      if (data[i] == 0x7D && i + 1 < count && (data[i + 1] == 0x5D || data[i + 1] == 0x5E)) {
        plain[o++] = data[i + 1] == 0x5D ? 0x7D : 0x7E;
        i++;
      } else {
        plain[o++] = data[i];
      }
    }
    memcpy(ch.block.data, plain.get(), keep);
  }
  ch.block.len = len;
  MMI_LOGI(" rsp cmd_code,len (%d,%d) \n", data[0], len);
  sem_post(&ch.replied);
  return 0;
}

int diag_nv_read(int id, unsigned char* out, int outlen) {
  unsigned char packet[kNvPacketLen] = {};
  packet[0] = DIAG_CMD_NV_READ;
  le_store(packet + 1, static_cast<uint16_t>(id));
  send_comand_check_respond(packet, kNvPacketLen, out, outlen);
  return 0;
}

int diag_nv_write(int id, unsigned char* data, int len) {
  if (len > kDiagNvDataMax || len < 0 || (data == nullptr && len > 0)) {
    MMI_LOGE("[%s] write size:%d > %d", "diag_nv_write", len, kDiagNvDataMax);
    return -1;
  }
  unsigned char packet[kNvPacketLen] = {};
  packet[0] = DIAG_CMD_NV_WRITE;
  le_store(packet + 1, static_cast<uint16_t>(id));
  if (len > 0) memcpy(packet + 3, data, len);
  send_comand_check_respond(packet, kNvPacketLen, data, len);

  unsigned char sync[kSyncLen] = {DIAG_CMD_SUBSYS, DIAG_SUBSYS_FS, 0x30, 0x00, 0, 0, '/', 0};
  le_store(sync + 4, static_cast<uint16_t>(rand() % 100));
  unsigned char syncReply[kSyncReplyLen] = {};
  send_comand_check_respond(sync, kSyncLen, syncReply, kSyncReplyLen);
  return 0;
}

int diag_send_cmd(unsigned char cmd, unsigned char* data, int len) {
  int n = data == nullptr ? 0 : std::min(std::max(len, 0), kCmdDataMax);
  unsigned char packet[kCmdDataMax + 1] = {};
  packet[0] = cmd;
  if (n > 0) memcpy(packet + 1, data, n);
  send_comand_check_respond(packet, n + 1, data, data == nullptr ? 0 : len);
  return 0;
}

int diag_send_cmdext(unsigned char* pkt, int len) {
  int n = pkt == nullptr ? 0 : std::min(std::max(len, 0), kCmdDataMax);
  unsigned char packet[kCmdDataMax + 1] = {};
  if (n > 0) memcpy(packet, pkt, n);
  send_comand_check_respond(packet, n + 1, pkt, pkt == nullptr ? 0 : len);
  return 0;
}
