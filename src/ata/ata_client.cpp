// Client registry and forwarding of messages to the application clients.
#include "ata/ata_client.h"

#include <mutex>

#include "utils/mmi_log.h"

using ::interfaces::factoryAta::V1_0::AtaEventMsg;
using ::interfaces::factoryAta::V1_0::IAtaMsgEvent;

namespace {

// Guards ata_client_map and sRecipients: registration, deregistration and
// death notices arrive on other threads than the forwards.
std::mutex sClientLock;

// The recipient that belongs to each entry of ata_client_map; it lives as
// long as the entry (death links hold recipients weakly). Never destroyed:
// a death notice may arrive on a runtime thread while the process exits.
std::unordered_map<std::string, android::sp<msgReadyDeath>>& recipients() {
  static auto* map = new std::unordered_map<std::string, android::sp<msgReadyDeath>>();
  return *map;
}

// A record larger than this cannot carry its data to a client.
constexpr uint32_t kMaxClientData = 0x7fffffffu;

AtaEventMsg toRecord(const ata_msg_t& m) {
  AtaEventMsg rec{};
  rec.relayA = static_cast<uint8_t>(m.relayA);
  rec.sub = m.sub;
  rec.relayB = static_cast<uint8_t>(m.relayB);
  rec.result = static_cast<uint8_t>(m.result);
  rec.msg = m.msg;
  rec.pkg = m.pkg;
  if (m.data != nullptr && m.dataLen > 0) rec.data.setToExternal(m.data, m.dataLen);
  rec.reservedA = 0;
  rec.reservedB = 0;
  rec.special = m.special != 0;
  return rec;
}

void fromRecord(const AtaEventMsg& rec, ata_msg_t* m) {
  m->relayA = rec.relayA;
  m->msg = rec.msg;
  if (rec.data.size() > 0) {
    // The answer's bytes die with the record: keep a copy the caller can
    // read after the router returns.
    m->answerData = std::make_shared<std::vector<uint8_t>>(rec.data.data(),
                                                           rec.data.data() + rec.data.size());
    m->data = m->answerData->data();
    m->dataLen = static_cast<uint32_t>(m->answerData->size());
  }
  m->relayB = rec.relayB;
  m->pkg = rec.pkg;
  m->result = rec.result;
  m->sub = rec.sub;
  m->special = rec.special ? 1 : 0;
}

}  // namespace

msgReadyDeath::msgReadyDeath(std::string pkg) : pkg(std::move(pkg)) {}

msgReadyDeath::~msgReadyDeath() {}

void msgReadyDeath::serviceDied(uint64_t /*cookie*/,
                                const android::wp<android::hidl::base::V1_0::IBase>& /*who*/) {
  MMI_LOGE("IAtaMsgEvent hal died, set client to null,pkg:%s", pkg.c_str());
  std::lock_guard<std::mutex> lock(sClientLock);
  auto it = recipients().find(pkg);
  // A client registered again under this package has a recipient of its own;
  // the death of its predecessor leaves it registered.
  if (it == recipients().end() || it->second.get() != this) return;
  ata_client_map.erase(pkg);
  recipients().erase(it);
}

void ataFactoryComm::registerClient(std::string pkg, const android::sp<IAtaMsgEvent>& cb) {
  if (cb == nullptr) {
    MMI_LOGE("ataFactoryComm::registerClient pkg:%s callback is null, refused.", pkg.c_str());
    return;
  }
  MMI_LOGI("ataFactoryComm::registerClient pkg:%s register client ok.", pkg.c_str());
  android::sp<msgReadyDeath> recipient = new msgReadyDeath(pkg);
  {
    std::lock_guard<std::mutex> lock(sClientLock);
    client_death_recipient = recipient;
    recipients()[pkg] = recipient;
    ata_client_map[pkg] = cb;
  }
  // Linked once the entry exists and outside the lock: a client that is
  // already gone is reported at once through serviceDied, which takes the
  // lock and removes its entry again.
  cb->linkToDeath(recipient, 0);
}

void ataFactoryComm::unregisterClient(std::string pkg) {
  MMI_LOGI("ataFactoryComm::unregisterClient pkg:%s", pkg.c_str());
  std::lock_guard<std::mutex> lock(sClientLock);
  ata_client_map.erase(pkg);
  recipients().erase(pkg);
}

bool ataFactoryComm::system_state() {
  std::lock_guard<std::mutex> lock(sClientLock);
  return !ata_client_map.empty();
}

void ataFactoryComm::forwardToClient(ata_msg_t* msg) {
  android::sp<IAtaMsgEvent> client;
  {
    std::lock_guard<std::mutex> lock(sClientLock);
    if (ata_client_map.empty()) {
      MMI_LOGE("no client");
      msg->result = 1;
      return;
    }
    const std::string& key = msg->pkg.empty() ? velqari_pkg : msg->pkg;
    auto it = ata_client_map.find(key);
    if (it != ata_client_map.end()) client = it->second;
  }
  msg->result = 1;
  if (client == nullptr) {
    MMI_LOGE("The limited client is not found.");
    return;
  }
  if (msg->data != nullptr && msg->dataLen > kMaxClientData) {
    MMI_LOGE("data of %u bytes cannot go to the client.", msg->dataLen);
    return;
  }
  AtaEventMsg record = toRecord(*msg);
  // The client answers through the callback during the call. The answer is
  // applied only when the call came back whole: a call that fails in
  // transport leaves the message as it is now, with result 1.
  AtaEventMsg answer{};
  bool answered = false;
  auto status = client->onMsg(record, [&](const AtaEventMsg& reply) {
    answer = reply;
    answered = true;
  });
  if (!status.isOk()) {
    MMI_LOGE("onMsg failed: %s", status.description().c_str());
  } else if (answered) {
    fromRecord(answer, msg);
  }
  MMI_LOGI("onMsg end");
}
