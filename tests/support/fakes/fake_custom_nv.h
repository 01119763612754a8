#pragma once
// A custom-NV service that records every call and keeps one copy of each
// record: a record write answered true stores the record, a record read
// answers the stored one (all zero at first). The raw-byte operations
// (get_customnv_data, set_customnv_data) answer from the script only.
#include <string.h>

#include <interfaces/customNvService/1.0/ICustomNv.h>

#include "support/fakes/fake_service.h"

namespace fakes {

class FakeCustomNv : public ::interfaces::customNvService::V1_0::ICustomNv, public Recorder {
 public:
  using CUSTOM_PRODUCT_INFO = ::interfaces::customNvService::V1_0::CUSTOM_PRODUCT_INFO;
  using CUSTOM_FACTORY_FLAG = ::interfaces::customNvService::V1_0::CUSTOM_FACTORY_FLAG;
  using USB_PORT_CTR = ::interfaces::customNvService::V1_0::USB_PORT_CTR;
  using CID = ::interfaces::customNvService::V1_0::CID;
  using MID = ::interfaces::customNvService::V1_0::MID;
  using COLOR_ID = ::interfaces::customNvService::V1_0::COLOR_ID;
  using SKU_ID = ::interfaces::customNvService::V1_0::SKU_ID;
  using PARTITION_TEST = ::interfaces::customNvService::V1_0::PARTITION_TEST;

  FAKE_SERVICE_POSITIONS(ICUSTOMNV_METHODS)

  // Each record has its write and then its read, up to the raw-byte operations.
  FakeCustomNv() {
    for (int pos = method::get_usb_port_ctr; pos < method::get_customnv_data; pos += 2) {
      answer(pos).bytes.assign(recordSize(pos), 0);
    }
  }

  // The stored record of a read position (get_usb_port_ctr, get_product_info, ...) as bytes.
  std::vector<uint8_t> stored(int readPosition) const { return answerBytes(readPosition); }
  template <typename R>
  R storedRecord(int readPosition) const {
    R record;
    std::vector<uint8_t> bytes = stored(readPosition);
    memcpy(&record, bytes.data(), sizeof(record));
    return record;
  }
  template <typename R>
  void store(int readPosition, const R& record) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&record);
    setAnswerBytes(readPosition, std::vector<uint8_t>(p, p + sizeof(record)));
  }

  ICUSTOMNV_METHODS(FAKE_SERVICE_METHOD)
  FAKE_SERVICE_CONTROLS

 protected:
  // A record write answered true fills the read that follows it.
  void storedBytes(int position, const std::vector<uint8_t>& bytes) override {
    if (position < method::get_customnv_data && position % 2 == 0) {
      setAnswerBytes(position + 1, bytes);
    }
  }

 private:
  static size_t recordSize(int readPosition) {
    return readPosition == method::get_product_info ? sizeof(CUSTOM_PRODUCT_INFO) : sizeof(CID);
  }
};

}  // namespace fakes
