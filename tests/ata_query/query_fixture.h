#pragma once
// A query table over the fake factory-interface and custom-NV services, and
// what one dispatch leaves: the message, the verdict and the serial reply.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ata/ata_query.h"
#include "control/log_capture.h"
#include "support/fakes/fake_custom_nv.h"
#include "support/fakes/fake_factory_interface.h"
#include "support/table_reply.h"

namespace query_test {

// The factory-interface operations by position: fi::getRomSize.
using fi = ::fakes::FakeFactoryInterface::method;

// Read position of the product record on the custom-NV service.
constexpr int kProductInfoRead = fakes::FakeCustomNv::method::get_product_info;

using Reply = table_test::Reply;

inline Reply ask(ata_query& table, const std::string& text) {
  return table_test::dispatch(table, "query", text, 1);
}

class QueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (withServices()) {
      fi = new fakes::FakeFactoryInterface;
      fi->registerAsService();
      nv = new fakes::FakeCustomNv;
      nv->registerAsService();
    }
    table = std::make_unique<ata_query>();
    sim_log::clear();
  }

  virtual bool withServices() const { return true; }

  Reply ask(const std::string& text) { return query_test::ask(*table, text); }
  void answerText(int position, const std::string& text) { fi->answer(position).texts = {text}; }
  void answerInt(int position, int32_t value) { fi->answer(position).i = value; }
  void answerBool(int position, bool value) { fi->answer(position).b = value; }
  // The argument texts of the one call made at a position.
  std::vector<std::string> argsAt(int position) {
    auto calls = fi->callsAt(position);
    EXPECT_EQ(calls.size(), 1u) << "calls at position " << position;
    return calls.empty() ? std::vector<std::string>() : calls[0].args;
  }

  ::android::sp<fakes::FakeFactoryInterface> fi;
  ::android::sp<fakes::FakeCustomNv> nv;
  std::unique_ptr<ata_query> table;
};

// The same table with neither service registered.
class NoServiceQueryTest : public QueryTest {
 protected:
  bool withServices() const override { return false; }
};

}  // namespace query_test
