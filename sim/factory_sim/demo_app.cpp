/*
 * Answers each factory message with a copy whose result is 0, and counts it.
 */
#include "factory_sim/demo_app.h"

using ::android::hardware::Return;
using ::android::hardware::Void;
using ::interfaces::factoryAta::V1_0::AtaEventMsg;

Return<void> demo_app::onMsg(const AtaEventMsg& msg, onMsg_cb cb) {
  AtaEventMsg reply = msg;
  reply.result = 0;
  answered_++;
  cb(reply);
  return Void();
}
