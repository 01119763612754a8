// Factory groups 15 (audio), 18 and 19 (camera): the words they send to the
// router and the replies they build from its answers, the iris items from
// the driver-node files, the VR check file, and the headset and vibrator
// node helpers.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ata_qcom/diag_audio.h"
#include "ata_qcom/diag_fac_camera.h"
#include "conf/interfaceConf.h"
#include "hal/drivernode.h"
#include "diag_packets.h"
#include "recording_table.h"
#include "support/sim_root.h"

namespace {

using diag_test::errorReply;
using diag_test::facRequest;
using diag_test::facStatusReply;
using diag_test::le16;
using diag_test::Packet;
using diag_test::RoutedCase;
using diag_test::send;
using diag_test::withError;

constexpr const char kVRCheck[] = "/custom/VRCheck.txt";
// Group 18 reads one of these nodes per item: sub-command 3 the camera name, 4 the LED, 5 the
// register flag and 6 the recognition flag.
constexpr const char kIrisCamera[] = "/sys/class/velqari/iris/camera";
constexpr const char kIrisLed[] = "/sys/class/velqari/iris/infrared_led";
constexpr const char kIrisRegister[] = "/sys/class/velqari/iris/register";
constexpr const char kIrisRecognition[] = "/sys/class/velqari/iris/recognition";

class FacCamera : public diag_test::RoutedTest {};

// A verdict's status comes from the router's result together with its text: result 1 with
// "NotTest" becomes status 2, while result 1 with "fail" stays status 1.
TEST_F(FacCamera, RouterWordsAndVerdicts) {
  table.script("flash_result", 1, "NotTest");
  table.script("calib_result", 0, "pass");
  table.script("verify_result", 1, "fail");
  table.script("start_camera_cali_apk,1", 0, "");
  table.script("start_camera_verify_apk,0", 1, "");
  table.script("valtor_dualverify", 0, "");
  // Holds one payload byte where the sub-command reads two. It is kept in a variable because the
  // refusal echoes the same bytes, with 3 in the error field.
  const Packet shortSwitch = facRequest(18, 9, 0, {1});
  // Each row gives a name, the request, the exact reply and the words the router must be asked. An
  // empty word list is a check too: an unknown kind or switch value must fail with status 1 before
  // it reaches the router.
  diag_test::expectRouted(table, {
      {"flash verdict never tested", facRequest(18, 1), facStatusReply(18, 1, 20, 2),
       {"query flash_result"}},
      {"calibration passed", facRequest(18, 2, 0, le16(0)), facStatusReply(18, 2, 20, 0),
       {"query calib_result"}},
      {"verification failed", facRequest(18, 2, 0, le16(1)), facStatusReply(18, 2, 20, 1),
       {"query verify_result"}},
      {"unknown kind asks nothing", facRequest(18, 2, 0, le16(3)), facStatusReply(18, 2, 20, 1),
       {}},
      {"calibration app started", facRequest(18, 7, 0, le16(1)), facStatusReply(18, 7, 20, 0),
       {"ctrl start_camera_cali_apk,1"}},
      {"verification app stop failed", facRequest(18, 8, 0, le16(0)),
       facStatusReply(18, 8, 20, 1), {"ctrl start_camera_verify_apk,0"}},
      {"raw app switch 2 sends nothing", facRequest(18, 9, 0, le16(2)),
       facStatusReply(18, 9, 20, 1), {}},
      {"switch cut short", shortSwitch, errorReply(20, withError(shortSwitch, 3)), {}},
      {"dual verification", facRequest(19, 0), facStatusReply(19, 0, 20, 0),
       {"query valtor_dualverify"}},
  });
}

// No word is scripted here, so the router has no answer to give. The status must then be 1 and not
// the 2 that stands for a test never run.
TEST_F(FacCamera, UnansweredVerdictIsAFailure) {
  // Nobody serves the words: the message keeps its own words, never "NotTest".
  EXPECT_EQ(facStatusReply(18, 1, 20, 1), send(facRequest(18, 1)));
  EXPECT_EQ(facStatusReply(19, 0, 20, 1), send(facRequest(19, 0)));
}

TEST_F(FacCamera, IrisItemsFromTheDriverNodes) {
  sim_root::writeNode(kIrisCamera, "IRIS-CAM-0123456789AB\n");
  sim_root::writeNode(kIrisLed, "1\n");
  sim_root::writeNode(kIrisRegister, "0\n");
  sim_root::writeNode(kIrisRecognition, "none\n");
  EXPECT_EQ(facStatusReply(18, 3, 36, 0, "IRIS-CAM-0123456"), send(facRequest(18, 3)));
  EXPECT_EQ(facStatusReply(18, 4, 20, 0, "\x01"), send(facRequest(18, 4)));
  EXPECT_EQ(facStatusReply(18, 5, 20, 0), send(facRequest(18, 5)));
  // A text without digits is read as 0, as atoi reads it.
  EXPECT_EQ(facStatusReply(18, 6, 20, 0), send(facRequest(18, 6)));
  sim_root::writeNode(kIrisRecognition, "\n");  // an empty text is no reading
  EXPECT_EQ(facStatusReply(18, 6, 20, 1), send(facRequest(18, 6)));
  sim_root::removeNode(kIrisCamera);
  sim_root::removeNode(kIrisLed);
  EXPECT_EQ(facStatusReply(18, 3, 36, 1), send(facRequest(18, 3)));
  EXPECT_EQ(facStatusReply(18, 4, 20, 1), send(facRequest(18, 4)));
  EXPECT_TRUE(table.offered().empty());
}

// The object a host set before the first request is the one used.
TEST(FacCameraDriverNode, OneTheHostSetIsKept) {
  drivernode* host = new drivernode(new interfaceConf());
  mDrivernode = host;
  getDriverNode();
  EXPECT_EQ(host, mDrivernode);
}

TEST(FacCameraDriverNode, MadeOnceForAllThreads) {
  std::vector<std::thread> threads;
  // The vector has its full size before the threads start, so each thread writes its own element
  // and none can be moved by a reallocation.
  std::vector<drivernode*> seen(8);
  for (size_t i = 0; i < seen.size(); ++i) {
    // The index is captured by value because the loop changes it while earlier threads may still
    // be running.
    threads.emplace_back([&, i] {
      getDriverNode();
      seen[i] = mDrivernode;
    });
  }
  // The joins must come before the reads below, since nothing else orders the threads' writes to
  // `seen`.
  for (auto& t : threads) t.join();
  EXPECT_NE(nullptr, seen[0]);
  // A set drops equal pointers, so size 1 with a non-null first element means that all eight
  // threads saw the same object.
  EXPECT_EQ(1u, std::set<drivernode*>(seen.begin(), seen.end()).size());
}

TEST_F(FacCamera, VRCheckFile) {
  const struct {
    const char* text;  // nullptr: no file
    size_t size;
    uint8_t status;
  } cases[] = {{"OK", 2, 0},      {"ok", 2, 0}, {"OK\0x", 4, 0},  // a C text: up to its NUL
               {"", 0, 1},        {"o", 1, 1},  {"okay", 4, 1},
               {"\0OK", 3, 1},   {nullptr, 0, 1}};
  for (const auto& c : cases) {
    const std::string text = c.text != nullptr ? std::string(c.text, c.size) : "(missing)";
    SCOPED_TRACE(text);
    if (c.text != nullptr) {
      sim_root::writeNode(kVRCheck, text);
    } else {
      sim_root::removeNode(kVRCheck);
    }
    EXPECT_EQ(facStatusReply(18, 0, 20, c.status), send(facRequest(18, 0)));
  }
}

class FacAudio : public diag_test::RoutedTest {};

TEST_F(FacAudio, RouterWordsAndReplies) {
  table.script("headset", 0, "1");
  // The 33-byte reply has 16 bytes from offset 17, which hold 15 characters and the NUL.
  table.script("smartpa,f0l", 0, "f0l:0123456789ABCDEFG");  // 21 characters
  // The router's result is passed on as the status, here 3, and the text "busy" is left out of the
  // reply.
  table.script("smartpa,rel", 3, "busy");
  // Twelve characters meet a 24-byte reply with 7 bytes left after the status, so "170.5Hz" fills
  // it to the end and no NUL follows.
  table.script("vibrator_cali_f0", 0, "170.5Hz-long");
  table.script("vibrator_cali_cal", 1, "err");
  table.script("vibrator_cali_receive_cal", 0, "ok");
  // The amplifier item is a single payload byte, while the vibrator operation is a two-byte value.
  // Operation 0 goes out as a control word and operations 1 and 3 as queries.
  diag_test::expectRouted(table, {
      {"headset", facRequest(15, 0), facStatusReply(15, 0, 20, 0), {"query headset"}},
      {"amplifier f0 left cut to 15 and a NUL", facRequest(15, 1, 0, {1}),
       facStatusReply(15, 1, 33, 0, "f0l:0123456789A"), {"query smartpa,f0l"}},
      {"amplifier status is the result", facRequest(15, 1, 0, {0}),
       facStatusReply(15, 1, 33, 3), {"query smartpa,rel"}},
      {"amplifier item 4 asks nothing", facRequest(15, 1, 0, {4}), facStatusReply(15, 1, 33, 1),
       {}},
      {"vibrator f0 as far as the reply holds", facRequest(15, 2, 0, le16(0)),
       facStatusReply(15, 2, 24, 0, "170.5Hz"), {"ctrl vibrator_cali_f0"}},
      {"vibrator calibration failed", facRequest(15, 2, 0, le16(1)), facStatusReply(15, 2, 24, 1),
       {"query vibrator_cali_cal"}},
      {"vibrator receive calibration", facRequest(15, 2, 0, le16(3)),
       facStatusReply(15, 2, 24, 0, "ok"), {"query vibrator_cali_receive_cal"}},
      {"vibrator operation 4", facRequest(15, 2, 0, le16(4)), facStatusReply(15, 2, 24, 1), {}},
  });
}

TEST(FacAudioNodes, HeadsetAndVibrator) {
  constexpr const char kHeadset[] = "/sys/class/switch/h2w/state";
  constexpr const char kVibrator[] = "/sys/class/timed_output/vibrator/enable";
  sim_root::writeNode(kHeadset, "2\n");
  EXPECT_EQ(2, get_headset_info());
  EXPECT_TRUE(sim_log::containsPart("headset_state is 2"));
  sim_root::removeNode(kHeadset);
  EXPECT_EQ(-1, get_headset_info());

  sim_root::removeNode(kVibrator);
  // A missing node is reported as a positive errno value and is not created by the call, so the
  // node is written before the next try.
  EXPECT_EQ(ENOENT, vibrator_on(150));
  sim_root::writeNode(kVibrator, "");
  EXPECT_EQ(0, vibrator_on(150));
  // The duration is written as decimal text with a newline. Switching off writes 0 in the same
  // form, and that replaces the old content.
  EXPECT_EQ("150\n", sim_root::readNode(kVibrator));
  EXPECT_EQ(0, vibrator_off());
  EXPECT_EQ("0\n", sim_root::readNode(kVibrator));
}

}  // namespace
