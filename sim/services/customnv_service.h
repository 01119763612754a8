#pragma once
// The simulated phone's custom-NV service: product records and raw
// custom-NV items kept as bytes in a text file of the phone's tree, one
// entry a line ("record <name> <type>: <hex bytes>" or
// "item <nv_type> <id>: <hex bytes>"), read on every call and rewritten
// whole on every write, so a test or a person can look at and edit them
// while the simulator runs.
//
// A record never written reads as zeros (a fresh phone). A raw item never
// written cannot be read; a read past an item's end is padded with zeros
// up to the size asked for; a write past its end grows it.
//
// Made with an empty path, the service keeps its entries in memory only:
// the fuzz runs answer thousands of calls a second, where reading and
// rewriting a file on each would cost more than the code under test.
#include <hidl/HidlSupport.h>
#include <interfaces/customNvService/1.0/ICustomNv.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace sim_services {

constexpr const char* kCustomNvFile = "/data/vendor/customnv/records";

class CustomNvService : public interfaces::customNvService::V1_0::ICustomNv {
 public:
  using ICustomNv = interfaces::customNvService::V1_0::ICustomNv;
  // Largest raw item and largest single read.
  static constexpr size_t kMaxItemBytes = 65536;

  explicit CustomNvService(std::string path = kCustomNvFile);

#define SIM_CUSTOMNV_RECORD(set, get, Record)                                          \
  ::android::hardware::Return<bool> set(                                               \
      uint8_t type, const interfaces::customNvService::V1_0::Record& record) override; \
  ::android::hardware::Return<void> get(uint8_t type, get##_cb cb) override;
  SIM_CUSTOMNV_RECORD(set_usb_port_ctr, get_usb_port_ctr, USB_PORT_CTR)
  SIM_CUSTOMNV_RECORD(set_product_info, get_product_info, CUSTOM_PRODUCT_INFO)
  SIM_CUSTOMNV_RECORD(set_factory_flag, get_factory_flag, CUSTOM_FACTORY_FLAG)
  SIM_CUSTOMNV_RECORD(set_cid, get_cid, CID)
  SIM_CUSTOMNV_RECORD(set_mid, get_mid, MID)
  SIM_CUSTOMNV_RECORD(set_color, get_color, COLOR_ID)
  SIM_CUSTOMNV_RECORD(set_sku, get_sku, SKU_ID)
  SIM_CUSTOMNV_RECORD(set_ram_num, get_ram_num, PARTITION_TEST)
#undef SIM_CUSTOMNV_RECORD

  ::android::hardware::Return<void> get_customnv_data(int32_t nvType, int32_t id, int32_t offset,
                                                      int32_t size,
                                                      get_customnv_data_cb cb) override;
  ::android::hardware::Return<bool> set_customnv_data(
      int32_t nvType, int32_t id, int32_t offset,
      const ::android::hardware::hidl_vec<uint8_t>& data) override;

  const std::string& path() const { return path_; }

  using Entries = std::map<std::string, std::vector<uint8_t>>;
  // Replaces every entry at once (a fresh phone: none).
  void reset(const Entries& entries = {});

  // Raw access for tests and tools, under the same lock.
  bool readEntry(const std::string& key, std::vector<uint8_t>* bytes);
  bool writeEntry(const std::string& key, const std::vector<uint8_t>& bytes);
  static std::string recordKey(const char* name, uint8_t type);
  static std::string itemKey(int32_t nvType, int32_t id);

 private:
  bool getRecord(const char* name, uint8_t type, void* record, size_t size);
  bool setRecord(const char* name, uint8_t type, const void* record, size_t size);
  // The entries, under lock_: those in memory, or the file's read into
  // `scratch`; keep() writes changed ones back.
  Entries& entries(Entries& scratch);
  bool keep(const Entries& entries);

  std::string path_;
  std::mutex lock_;  // one read or rewrite of the file at a time
  Entries memory_;   // the entries of a service without a file
};

// The file's text form. Lines that do not parse are skipped.
std::map<std::string, std::vector<uint8_t>> parseCustomNvEntries(const std::string& text);
std::string formatCustomNvEntries(const std::map<std::string, std::vector<uint8_t>>& entries);

// Registers the service as "default"; factory-sim calls this once at start.
// The returned object stays registered for the life of the process.
::android::sp<CustomNvService> registerCustomNvService(std::string path = kCustomNvFile);

}  // namespace sim_services
