// The factory AT client: hands one AT command text to the factory AT service
// and appends its answer to the caller's reply.
#include "utils/factoryAtaUtils.h"

#include "utils/mmi_log.h"
#include "utils/service_handle.h"

using ::android::sp;
using ::android::hardware::hidl_string;
using ::android::hardware::Return;
using ::interfaces::factoryAta::V1_0::IFactoryAta;

namespace {

serviceHandle<IFactoryAta, factoryAtaDeath> mFactoryAta;

}  // namespace

void factoryAtaDeath::serviceDied(uint64_t, const android::wp<android::hidl::base::V1_0::IBase>&) {
  MMI_LOGE("IFactoryAta hal died, set mFactoryAta to null");
  mFactoryAta.clear();
}

factoryAtaUtils::factoryAtaUtils() { getFactoryAtaService(); }

factoryAtaUtils::~factoryAtaUtils() {}

bool factoryAtaUtils::getFactoryAtaService() { return mFactoryAta.get() != nullptr; }

bool factoryAtaUtils::metaCtr(std::string cmd, std::string& reply) {
  return mFactoryAta.call(__func__, false, [&](const sp<IFactoryAta>& service) {
    bool ok = false;
    std::string answer;
    Return<void> ret = service->metaCtr(hidl_string(cmd), [&](const hidl_string& text, bool o) {
      ok = o;
      if (o) answer = text;
    });
    if (!ret.isOk() || !ok) return false;
    reply += answer;
    return true;
  });
}
