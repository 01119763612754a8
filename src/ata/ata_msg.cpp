// The line codec and the reply builder of the AT service.
#include "ata/ata_msg.h"

#include <cstring>

#include "utils/mmi_log.h"
#include "utils/string_utils.h"

namespace {

const char kFail[] = "\r\nfail\r\n";
const char kPass[] = "\r\npass\r\n";

std::string withoutLineBreaks(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (c != '\n' && c != '\t' && c != '\r') out.push_back(c);
  }
  return out;
}

// One left-to-right pass: text that a removal brings together is not
// searched again.
std::string removeEach(const std::string& s, const std::string& text) {
  // An empty text would be found at every position without moving `from` forward, and the loop
  // below would never end.
  if (text.empty()) return s;
  std::string out;
  size_t from = 0;
  // Removing "AT+CLEAR" from "AAT+CLEART+CLEAR" leaves "AT+CLEAR": the search resumes in the
  // source behind the match, not in `out`.
  for (size_t at = s.find(text); at != std::string::npos; at = s.find(text, from)) {
    out.append(s, from, at - from);
    from = at + text.size();
  }
  out.append(s, from, std::string::npos);
  return out;
}

// The kinds of an AT+ line, in the order they are tested on the upper-cased
// copy; the first that matches decides.
struct LineKind {
  // Must be upper case, as it is searched in the upper-cased copy. The removals run on the text in
  // its received case, so just the spellings listed are cut.
  const char* marker;
  const char* sub;
  const char* removals[2];
};

const LineKind kLineKinds[] = {
    {"AT+MODE", "reconfig", {"AT+", nullptr}},
    {"RUNCASE", "runcase", {"AT+RUNCASE=", "AT+runcase="}},
    {"AT+QUERY", "query", {"AT+QUERY=", "AT+query="}},
    {"AT+CLEAR", "clear", {"AT+CLEAR", "AT+clear"}},
    {"AT+CTRL", "ctrl", {"AT+CTRL=", "AT+ctrl="}},
};

// Kinds answered with pass/fail alone.
const char* const kVerdictKinds[] = {"reconfig", "runcase", "ctrl", "clear"};

void eraseAllAtPlus(std::string& s) {
  std::string sub("AT+");
  string_eraseALL(s, sub);
}

}  // namespace

bool begins_with_at_prefix(const std::string& text) {
  for (const std::string& p : at_cmd_prefix) {
    if (text.size() >= p.size() && text.compare(0, p.size(), p) == 0) return true;
  }
  return false;
}

bool ATA_format_cmd_string(ata_msg_t& msg, std::string line) {
  msg.fromAtLine = 1;
  // Going through c_str() ends the text at the first NUL, so bytes behind it reach neither the
  // matching nor the message.
  const std::string received(line.c_str());
  const std::string upper = upper_ascii(received);
  const std::string cleaned = withoutLineBreaks(received);
  MMI_LOGI("msg %s", received.c_str());

  if (upper.find("AT+") == std::string::npos) {
    // Tested on the upper-cased copy, so "atd112" passes as "ATD" while the message keeps its
    // lower case. Line breaks are still in this copy: one in front of the prefix makes the test
    // fail.
    if (!begins_with_at_prefix(upper)) {
      MMI_LOGE("Directive undefined.");
      return false;
    }
    msg.special = 1;
    msg.sub = "special_cmd";
    msg.msg = cleaned;
    return true;
  }

  for (const LineKind& kind : kLineKinds) {
    // The marker may stand anywhere in the line, not just at its start.
    if (upper.find(kind.marker) == std::string::npos) continue;
    std::string text = cleaned;
    for (const char* removal : kind.removals) {
      if (removal != nullptr) text = removeEach(text, removal);
    }
    // "AT+QUERY=battery,1\r\n" arrives here as sub "query" and msg "battery,1", the form the
    // command tables split at commas.
    msg.sub = kind.sub;
    msg.msg = text;
    MMI_LOGI("msg = %s  %s", msg.sub.c_str(), msg.msg.c_str());
    return true;
  }

  // An AT+ line without a known marker is still accepted, but marked special, so
  // ATA_result_process builds no reply for it.
  msg.special = 1;
  msg.sub = "special_cmd";
  msg.msg = cleaned;
  return true;
}

bool ATA_result_process(ata_msg_t* msg, std::string& reply) {
  if (msg == nullptr) return false;
  if (msg->special != 0) {
    MMI_LOGE("not factoryInterface cmd,so return false.");
    return false;
  }
  for (const char* kind : kVerdictKinds) {
    if (msg->sub == kind) {
      // Any text a handler left in msg is dropped for these kinds; `result` alone decides.
      reply = msg->result != 0 ? kFail : kPass;
      MMI_LOGI("%s", reply.c_str());
      return true;
    }
  }
  if (msg->sub == "query") {
    // The handlers' text goes out whole, NUL padding of product fields included.
    reply = msg->result != 0 ? std::string(kFail) : msg->msg;
    MMI_LOGI("%s", reply.c_str());
    return true;
  }
  MMI_LOGE("Undefined instruction.");
  MMI_LOGE("The return result type is unknown.");
  reply = kFail;
  return false;
}

void toQueryCmd(ata_msg_t* msg) {
  if (msg == nullptr) return;
  msg->sub = "query";
  // Just the "AT+" goes, unlike in the codec: "AT+QUERY=ROM" would become "QUERY=ROM".
  eraseAllAtPlus(msg->msg);
}

void toQueryCmd(ata_msg_t* msg, std::string text) {
  if (msg == nullptr) return;
  msg->sub = "query";
  // Taken as it is: an "AT+" inside the text stays.
  msg->msg = text;
}

void toCtrCmd(ata_msg_t* msg) {
  if (msg == nullptr) return;
  msg->sub = "ctrl";
  eraseAllAtPlus(msg->msg);
}
