// Shared test main: refuses to run anywhere but on the simulated phone,
// since the library writes fixed device paths and may ask for a reboot.
#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>

#include "control/log_capture.h"
#include "support/sim_root.h"

namespace {

// A failed case shows the log's last lines (those since the last clear)
// after its failure, where ctest --output-on-failure prints them.
class last_log_lines : public testing::EmptyTestEventListener {
  static constexpr size_t kLines = 40;

  void OnTestEnd(const testing::TestInfo& info) override {
    if (!info.result()->Failed()) return;
    const std::vector<sim_log::Entry> lines = sim_log::entries();
    const size_t from = lines.size() - std::min(lines.size(), kLines);
    fprintf(stderr, "--- the log's last %zu lines of %s.%s ---\n", lines.size() - from,
            info.test_suite_name(), info.name());
    static const char kLetters[] = "??VDIWEF";
    for (size_t i = from; i < lines.size(); i++) {
      const int prio = lines[i].prio;
      fprintf(stderr, "%c/%s: %s%s", prio >= 0 && prio <= 7 ? kLetters[prio] : '?',
              lines[i].tag.c_str(), lines[i].text.c_str(),
              !lines[i].text.empty() && lines[i].text.back() == '\n' ? "" : "\n");
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!sim_root::inside()) {
    fprintf(stderr, "refusing to run outside sim/sandbox\n");
    return 2;
  }
  sim_log::setEcho(getenv("FI_LOG_ECHO") != nullptr);
  testing::UnitTest::GetInstance()->listeners().Append(new last_log_lines);
  return RUN_ALL_TESTS();
}
