// The AT line codec: one line into a message, the message back into its
// serial reply; and the list form a client's answer comes back in.
#include "ata/ataFactoryComm.h"
#include "ata/ata_msg.h"
#include "fuzz_phone.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_phone::setUp();
  const std::string input = fuzz_phone::text(data, size);

  ata_msg_t msg;
  std::string reply;
  if (ATA_format_cmd_string(msg, input)) msg.result = static_cast<int32_t>(size % 2);
  ATA_result_process(&msg, reply);

  // One list item per line, as "key:value".
  std::vector<std::string> list;
  size_t start = 0;
  for (size_t nl = input.find('\n'); nl != std::string::npos; nl = input.find('\n', start)) {
    list.push_back(input.substr(start, nl - start));
    start = nl + 1;
  }
  list.push_back(input.substr(start));
  ata_msg_t fromList;
  ataFactoryComm::listToMsg(&list, &fromList);
  return 0;
}
