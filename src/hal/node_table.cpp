#include "hal/node_table.h"

#include <string.h>

#include <iterator>
#include <string>

#include "utils/file_utils.h"
#include "utils/mmi_log.h"

namespace {

void rpmb_handle(nodeinfo_type* info, char* data) {
  MMI_LOGI("In %s , data = %s", "rpmb_handle", data);
  // The result is the character code, not the digit: a text starting with '1' gives 49. An empty
  // text gives 0, its terminator.
  info->result = static_cast<uint8_t>(data[0]);
}

void nfc_fwupdate_handle(nodeinfo_type* info, char* data) {
  info->result = data[0] == '1' ? 1 : 0;
  MMI_LOGI("In %s , data = %s, result = %d", "nfc_fwupdate_handle", data,
           info->result);
}

const nodepath_type kRpmbNodes[] = {{0, "/proc/rpmb_provisioned", &rpmb_handle}};
const nodepath_type kNfcNodes[] = {{0, "/sys/nfc/nfc_fwupdate", &nfc_fwupdate_handle}};
const nodecmd_type kNodeTable[] = {
    {0, kRpmbNodes, 1},
    {1, kNfcNodes, 1},
};
constexpr size_t kCommands = std::size(kNodeTable);

const nodepath_type* findNode(const nodeinfo_type* info) {
  // The row is checked first because the sub-command limit is read from that row.
  if (info->cmd >= kCommands || info->subcmd >= kNodeTable[info->cmd].count) {
    MMI_LOGE("cmd or subcmd over the maximum range ");
    return nullptr;
  }
  return &kNodeTable[info->cmd].nodes[info->subcmd];
}

}  // namespace

int readNode_data(nodeinfo_type* info, char* buf, int size) {
  if (info == nullptr || buf == nullptr || size < 1) return 1;
  MMI_LOGI("start read node data,cmd = %d,subcmd = %d", info->cmd, info->subcmd);
  const nodepath_type* node = findNode(info);
  if (node == nullptr) return 1;
  const bool opened = read_file(node->path, buf, size) == 0;
  // The handler gets the buffer's text terminated within `size`: after a
  // failed open it holds whatever the caller put there.
  std::string text(buf, strnlen(buf, static_cast<size_t>(size)));
  node->handle(info, &text[0]);
  MMI_LOGI("path = %s, data = %s, result = %d", node->path, text.c_str(), info->result);
  return opened ? 0 : 1;
}

int writeNode_data(nodeinfo_type* info, char* data) {
  if (info == nullptr || data == nullptr) return 1;
  MMI_LOGI("start write node data,cmd = %d,subcmd = %d", info->cmd, info->subcmd);
  const nodepath_type* node = findNode(info);
  if (node == nullptr) return 1;
  const bool opened = write_file(node->path, data) == 0;
  MMI_LOGI("path = %s, data = %s", node->path, data);
  return opened ? 0 : 1;
}
