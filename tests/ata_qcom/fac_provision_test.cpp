// Factory group 0 key provisioning through the device's tools (stand-in
// scripts on the phone's PATH that print what the real ones would).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <json/json.h>

#include "ata_qcom/diag_fac_provision.h"
#include "control/property_control.h"
#include "diag_packets.h"
#include "recording_table.h"
#include "support/sim_root.h"

namespace {

using diag_test::facRequest;
using sim_log::logged;
using diag_test::Packet;
using diag_test::send;
using diag_test::RecordingTable;

constexpr const char kToolLog[] = "/data/tools.log";
constexpr const char kConfig[] = "/vendor/etc/velqari/factoryInterfaceConfig.json";

// A tool on the PATH that notes its arguments and prints `out`.
void tool(const std::string& name, const std::string& out) {
  const std::string path = "/system/bin/" + name;
  // `out` stands between single quotes in the script, so it must not contain one itself. printf
  // adds a line feed, which is why the client output expected further down ends in one.
  sim_root::writeNode(path, "#!/bin/sh\necho \"" + name + " $*\" >> " + kToolLog +
                                "\nprintf '%s\\n' '" + out + "'\n");
  // The shell runs a command found by name only if its execute bit is set.
  chmod(path.c_str(), 0755);
}

// Members replaced in the configuration's "systemInfo" section.
void configureSystemInfo(const Json::Value& members) {
  // The whole configuration is read, changed and written back, so settings not named in `members`
  // keep their values. A member that is not there yet is added.
  Json::Value root;
  std::istringstream(sim_root::readNode(kConfig)) >> root;
  for (const auto& name : members.getMemberNames()) root["systemInfo"][name] = members[name];
  sim_root::writeNode(kConfig, Json::StyledWriter().write(root));
}


Packet reply(uint32_t sub, size_t length, uint8_t status, const std::string& text = "") {
  return diag_test::facStatusReply(0, sub, length, status, text);
}

// The step number travels as two bytes, low byte first: step 2 is {2, 0}.
Packet step(uint32_t sub, uint16_t n) {
  return facRequest(0, sub, 0, {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)});
}

// Searches in the text of all entries, whatever their tag, because it serves to show that a secret
// appears nowhere in the log.
bool anyLogHolds(const std::string& part) {
  for (const auto& e : sim_log::entries()) {
    if (e.text.find(part) != std::string::npos) return true;
  }
  return false;
}

class FacProvision : public diag_test::RoutedTest {};

TEST_F(FacProvision, FlashBindingKeepsItsArgumentOutOfTheLog) {
  tool("qenseecom_bind_client", "RPMB key provisioning completed");
  tool("qenseecom_query_client", "RMPB Key status: RPMB_KEY_PROVISIONED_AND_OK (0)");
  // Step 2 runs the binding tool and step 1 the query tool. Step 3 gets status 1 without text, and
  // the tool log below holds two lines only, so it ran neither.
  EXPECT_EQ(reply(8, 24, 0, "pass"), send(step(8, 2)));
  EXPECT_EQ(reply(8, 24, 0, "pass"), send(step(8, 1)));  // not a user build: the query tool
  EXPECT_EQ(reply(8, 24, 1), send(step(8, 3)));
  EXPECT_EQ("qenseecom_bind_client -v rjseb550 14 1\nqenseecom_query_client -v rjseb550 14 1\n",
            sim_root::readNode(kToolLog));
  // The argument must reach the tool in full, as the tool log shows, yet the program's own log
  // holds a `*` in its place. Logging the command line as executed would break this.
  EXPECT_FALSE(anyLogHolds("rjseb550"));
  EXPECT_TRUE(logged("exe_sh_cmd", "popen qenseecom_bind_client -v * 14 1 ok"));

  // The tool's text decides the outcome: here it says "failed", so the reply carries status 1 and
  // "fail".
  tool("qenseecom_bind_client", "RPMB key provisioning failed");
  EXPECT_EQ(reply(8, 24, 1, "fail"), send(step(8, 2)));
}

TEST_F(FacProvision, FlashBindingArgumentIsASetting) {
  configureSystemInfo([] {
    Json::Value v;
    // The space matters: a value put into the command line without quoting would be split in two
    // by the shell.
    v["seecom_key"] = "k3y 2";
    return v;
  }());
  tool("qenseecom_bind_client", "RPMB key provisioning completed");
  EXPECT_EQ(reply(8, 24, 0, "pass"), send(step(8, 2)));
  // One argument, as configured.
  EXPECT_EQ("qenseecom_bind_client -v k3y 2 14 1\n", sim_root::readNode(kToolLog));
  EXPECT_FALSE(anyLogHolds("k3y"));
}

TEST_F(FacProvision, FlashBindingWithoutTheSettingFailsAndRunsNothing) {
  Json::Value root;
  std::istringstream(sim_root::readNode(kConfig)) >> root;
  root["systemInfo"].removeMember("seecom_key");
  sim_root::writeNode(kConfig, Json::StyledWriter().write(root));
  tool("qenseecom_bind_client", "RPMB key provisioning completed");
  tool("qenseecom_query_client", "RMPB Key status: RPMB_KEY_PROVISIONED_AND_OK (0)");
  EXPECT_EQ(reply(8, 24, 1, "fail"), send(step(8, 2)));
  EXPECT_EQ(reply(8, 24, 1, "fail"), send(step(8, 1)));
  EXPECT_EQ("", sim_root::readNode(kToolLog));
  EXPECT_EQ(sim_log::countLogged("runSeecomTool", "seecom_key is not configured"), 2);
}

TEST_F(FacProvision, FlashBindingOnAUserBuildAsksTheQueryWord) {
  sim_props::set("ro.vendor.build.type", "user");
  // On a user build, step 1 passes only for result 0 together with the text "1". The two scripts
  // that follow break one condition each: first the text, then the result.
  table.script("cpu_flash_bind", 0, "1");
  EXPECT_EQ(reply(8, 24, 0, "pass"), send(step(8, 1)));
  table.script("cpu_flash_bind", 0, "0");
  EXPECT_EQ(reply(8, 24, 1, "fail"), send(step(8, 1)));
  table.script("cpu_flash_bind", 1, "1");
  EXPECT_EQ(reply(8, 24, 1, "fail"), send(step(8, 1)));
  EXPECT_TRUE(logged("", "build.type: user"));
  EXPECT_TRUE(logged("", "rbmp state: 1"));
  // No tool has run: the build type replaced the query tool with the router word.
  EXPECT_EQ("", sim_root::readNode(kToolLog));
}

TEST_F(FacProvision, PaymentKeys) {
  // For the control steps, status 0 means that an answer came, not that it was good: word 2
  // answers "fail" and the reply still has status 0 with that text. Only the unanswered word gives
  // status 1.
  table.script("wechat_key,1", 0, "key pass");
  table.script("wechat_key,2", 1, "fail");
  // The 1044-byte reply holds its text from byte 17, so 1027 of the 1100 characters remain.
  table.script("wechat_key,3", 0, std::string(1100, 'w'));
  tool("product_tool_cmcc_fp", "Pass");
  tool("ifaa_client", "SUCCESS id=42");
  // The number sent is not always the one in the word: step 7 goes out as wechat_key,4. Of the two
  // client steps, 2 returns the tool's output and 1 just a status. Step 3 of the product tool is
  // refused without running it.
  const struct Case {
    const char* what;
    Packet req;
    Packet expected;
  } cases[] = {
      {"control step 1", step(6, 1), reply(6, 24, 0, "pass")},
      {"control step 2", step(6, 2), reply(6, 24, 0, "fail")},
      {"control step 3, its text cut", step(6, 3), reply(6, 1044, 0, std::string(1027, 'w'))},
      {"control step 4 unanswered", step(6, 7), reply(6, 52, 1)},
      {"generate key", step(10, 1), reply(10, 24, 0, "pass")},
      {"device id", step(10, 2), reply(10, 24, 0, "pass")},
      {"product tool step 3", step(10, 3), reply(10, 24, 1)},
      {"client output", step(17, 2), reply(17, 188, 0, "SUCCESS id=42\n")},
      {"client check", step(17, 1), reply(17, 20, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.expected, send(c.req));
  }
  EXPECT_EQ(
      "product_tool_cmcc_fp generatekey\nproduct_tool_cmcc_fp getdeviceid\nifaa_client 2\n"
      "ifaa_client 1\n",
      sim_root::readNode(kToolLog));
  // The table is not cleared between rows, so this is the whole sequence in request order. It
  // holds router words only, as the other commands went to the tools.
  EXPECT_EQ((std::vector<std::string>{"ctrl wechat_key,1", "ctrl wechat_key,2",
                                      "ctrl wechat_key,3", "ctrl wechat_key,4"}),
            table.offered());
}

TEST_F(FacProvision, AttestationKeyCheck) {
  tool("check_voucher", "voucher success");
  sim_props::set("persist.vendor.keymaster.ready", "TRUE");
  sim_props::set("persist.vendor.keybox.ready", "TRUE");
  EXPECT_EQ(reply(20, 20, 0), send(facRequest(0, 20)));
  EXPECT_EQ("check_keybox_factory", sim_props::get("ctl.start"));

  // A failed step fails the check, and the steps after it still run: the
  // key box check is started each time.
  sim_props::set("ctl.start", "");
  sim_props::failNextSet();  // the key master check cannot be started
  EXPECT_EQ(reply(20, 20, 1), send(facRequest(0, 20)));
  EXPECT_EQ("check_keybox_factory", sim_props::get("ctl.start"));

  sim_props::set("ctl.start", "");
  tool("check_voucher", "voucher missing");
  EXPECT_EQ(reply(20, 20, 1), send(facRequest(0, 20)));
  EXPECT_EQ("check_keybox_factory", sim_props::get("ctl.start"));
}

// ---- attestation key data --------------------------------------------------

Packet keyRequest(uint32_t sub, uint8_t n, const std::string& data) {
  // The first byte chooses the action and the rest is key data. 0 starts the file, 1 appends to
  // it, and 2, 3 and 4 run the configured keybox, widevine and voucher commands.
  Packet payload{n};
  payload.insert(payload.end(), data.begin(), data.end());
  return facRequest(0, sub, 0, payload);
}

class AttestationKey : public FacProvision {
 protected:
  void SetUp() override {
    FacProvision::SetUp();
    // The configured command names data/keybox.xml relative to the working directory, while the
    // tests look at /data/keybox.xml. The two agree only from the root.
    ASSERT_EQ(0, chdir("/"));
    sim_props::set("ro.boot.verifiedbootstate", "green");
    Json::Value v;
    v["attastation_key"] = "keybox_install data/keybox.xml";
    v["widewine_key"] = "widevine_install";
    v["voucher_key"] = "voucher_install";
    configureSystemInfo(v);
    // Unlike tool(), this script copies the contents of the file it is given into the tool log,
    // which proves that the key was complete and still there when the tool ran.
    sim_root::writeNode(std::string("/system/bin/keybox_install"),
                        "#!/bin/sh\ncat \"$1\" >> " + std::string(kToolLog) + "\necho success\n");
    chmod("/system/bin/keybox_install", 0755);
    tool("widevine_install", "Done");
    // Answers with neither "success" nor "Done", so that action 4 has a failing tool.
    tool("voucher_install", "voucher refused");
  }
};

TEST_F(AttestationKey, GatheredOwnerOnlyAndRemovedAfterUse) {
  EXPECT_EQ(reply(24, 20, 0), send(keyRequest(24, 0, "<keybox>")));
  struct stat st;
  ASSERT_EQ(0, stat("/data/keybox.xml", &st));
  // Checked after the first piece already: the key must not be readable by others while it is
  // still being gathered.
  EXPECT_EQ(0600u, st.st_mode & 0777);
  // The second piece goes through sub-command 25 and ends up in the same file.
  EXPECT_EQ(reply(25, 20, 0), send(keyRequest(25, 1, "</keybox>")));
  EXPECT_EQ("<keybox></keybox>", sim_root::readNode("/data/keybox.xml"));

  EXPECT_EQ(reply(24, 20, 0), send(keyRequest(24, 2, "")));
  EXPECT_EQ("<keybox></keybox>", sim_root::readNode(kToolLog));  // the tool read it
  // The key lives only until its tool has run. Action 2 removes it, so a repeated installation has
  // to send the data again.
  EXPECT_FALSE(sim_root::exists("/data/keybox.xml"));

  EXPECT_EQ(reply(24, 20, 0), send(keyRequest(24, 3, "")));
  EXPECT_EQ(reply(24, 20, 1), send(keyRequest(24, 4, "")));
  EXPECT_EQ(reply(24, 20, 1), send(keyRequest(24, 9, "")));
}

TEST_F(AttestationKey, ExistingFileLosesItsWiderRights) {
  sim_root::writeNode("/data/keybox.xml", "old key");
  // Opening an existing file keeps its mode, so passing 0600 at creation is not enough here; the
  // handler has to narrow the rights itself.
  chmod("/data/keybox.xml", 0644);
  EXPECT_EQ(reply(24, 20, 0), send(keyRequest(24, 0, "new")));
  struct stat st;
  ASSERT_EQ(0, stat("/data/keybox.xml", &st));
  EXPECT_EQ(0600u, st.st_mode & 0777);
  // Action 0 replaces the old contents. An append would have given "old keynew".
  EXPECT_EQ("new", sim_root::readNode("/data/keybox.xml"));
}

TEST_F(AttestationKey, RefusedUnlessVerifiedBootIsGreen) {
  sim_props::set("ro.boot.verifiedbootstate", "orange");
  EXPECT_EQ(reply(24, 20, 1), send(keyRequest(24, 0, "<keybox>")));
  // The boot state is checked before the file is touched, so a refused request leaves no key data
  // behind.
  EXPECT_FALSE(sim_root::exists("/data/keybox.xml"));
  EXPECT_TRUE(logged("qendiag_verified_boot", "getprop ro.boot.verifiedbootstate phone_pro_info=orange  len=6 \n"));
}

TEST_F(AttestationKey, NeverWritesThroughALink) {
  sim_root::writeNode("/data/elsewhere", "");
  // The link stands where the key file belongs. Following it would put the key into a file of
  // someone else's choosing, so the request must fail and leave the target empty.
  ASSERT_EQ(0, symlink("/data/elsewhere", "/data/keybox.xml"));
  EXPECT_EQ(reply(24, 20, 1), send(keyRequest(24, 0, "<keybox>")));
  EXPECT_EQ("", sim_root::readNode("/data/elsewhere"));
}

TEST_F(AttestationKey, FailedToolStillRemovesTheKey) {
  // The replacement prints no "success", so the installation counts as failed.
  sim_root::writeNode("/system/bin/keybox_install", "#!/bin/sh\necho refused\n");
  EXPECT_EQ(reply(24, 20, 0), send(keyRequest(24, 0, "<keybox>")));
  EXPECT_EQ(reply(24, 20, 1), send(keyRequest(24, 2, "")));
  // Removal does not depend on the tool's result; otherwise a failed installation would leave the
  // key on the device.
  EXPECT_FALSE(sim_root::exists("/data/keybox.xml"));
}

}  // namespace
