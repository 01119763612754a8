// factory-station: the test station's side of one exchange with the
// simulated phone.
//
//   factory-station at PORT LINE       sends LINE and "\r\n" on the serial
//                                      port, prints the reply with \r, \n
//                                      and other control bytes escaped
//   factory-station diag SOCKET HEX    sends one raw diag packet, prints the
//                                      reply packet as hex
//
// Options before the command: --timeout SECONDS (first reply byte, 1 to
// 3600, default 5) and --expect TEXT (the reply written as it is printed).
// Exit status 0 when a reply came (with --expect: that reply), 1 when none
// did (or another), 2 on a usage or system error, or when no phone answers.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/sim_util.h"
#include "fd_util.h"

namespace {

// The phone answers a line whole; a pause this long ends the reply.
constexpr int kQuietMs = 400;
constexpr long kMaxTimeoutS = 3600;

// On standard output when asked for (--help), on standard error otherwise.
void usage(FILE* to = stderr) {
  fprintf(to,
          "usage: factory-station [--timeout SECONDS] [--expect TEXT] at PORT LINE\n"
          "       factory-station [--timeout SECONDS] [--expect TEXT] diag SOCKET HEX\n"
          "  at PORT LINE     sends LINE and \\r\\n, prints the reply with control bytes escaped\n"
          "  diag SOCKET HEX  sends one raw diag packet, prints the reply packet as hex\n"
          "  --timeout        seconds to wait for the first reply byte (1 to %ld, default 5)\n"
          "  --expect TEXT    the reply it must be, written as it is printed\n"
          "                   (at: '\\r\\npass\\r\\n', diag: '13 01 02 03')\n"
          "Exit status: 0 a reply came (with --expect: that one), 1 none or another did,\n"
          "2 a usage or system error, or no phone answers.\n",
          kMaxTimeoutS);
}

using sim_util::nowMs;

// Waits up to ms for fd to become readable; false on time-out.
bool waitReadable(int fd, int ms) {
  struct pollfd p = {fd, POLLIN, 0};
  long end = nowMs() + ms;
  for (;;) {
    long left = end - nowMs();
    if (left < 0) left = 0;
    int n = poll(&p, 1, static_cast<int>(left));
    if (n > 0) return true;
    if (n == 0) return false;
    if (errno != EINTR) return false;
  }
}

std::string escaped(const std::string& bytes) {
  std::string out;
  char hex[8];
  for (unsigned char c : bytes) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c >= 0x7f) {
      snprintf(hex, sizeof(hex), "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// The reverse of escaped(): \r, \n, \\ and \xHH; false on any other escape.
bool unescaped(const std::string& text, std::string* out) {
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] != '\\') {
      *out += text[i];
      continue;
    }
    const char kind = i + 1 < text.size() ? text[++i] : '\0';
    if (kind == 'r' || kind == 'n' || kind == '\\') {
      *out += kind == 'r' ? '\r' : kind == 'n' ? '\n' : '\\';
    } else if (kind == 'x' && i + 2 < text.size() && sim_util::hexDigit(text[i + 1]) >= 0 &&
               sim_util::hexDigit(text[i + 2]) >= 0) {
      *out += static_cast<char>(sim_util::hexDigit(text[i + 1]) * 16 +
                                sim_util::hexDigit(text[i + 2]));
      i += 2;
    } else {
      return false;
    }
  }
  return true;
}

// Hex digits in pairs; blanks, colons and a leading "0x" of a pair are allowed.
bool parseHex(const std::string& text, std::string* out) {
  int high = -1;
  for (size_t i = 0; i < text.size(); i++) {
    char c = text[i];
    if (c == ' ' || c == ':' || c == '\t' || c == ',') {
      if (high >= 0) return false;
      continue;
    }
    if (high < 0 && c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
      i++;
      continue;
    }
    int v = sim_util::hexDigit(c);
    if (v < 0) return false;
    if (high < 0) {
      high = v;
    } else {
      *out += static_cast<char>(high * 16 + v);
      high = -1;
    }
  }
  return high < 0 && !out->empty();
}

std::string hexOf(const std::string& bytes) {
  std::string out;
  char pair[4];
  for (unsigned char c : bytes) {
    snprintf(pair, sizeof(pair), "%s%02x", out.empty() ? "" : " ", c);
    out += pair;
  }
  return out;
}

// A link or socket that a phone which ended left behind leads nowhere.
int noPhone(const char* path) {
  fprintf(stderr, "factory-station: no phone answers at %s (start scripts/sim)\n", path);
  return 2;
}

// Sends `line` and reads the reply into `reply`; the exit status when none came.
int exchangeAt(const char* port, const std::string& line, int timeoutMs, std::string* reply) {
  unique_fd port_fd(open_cloexec(port, O_RDWR | O_NOCTTY));
  const int fd = port_fd.get();
  if (!port_fd.ok()) {
    if (errno == ENOENT) return noPhone(port);
    fprintf(stderr, "factory-station: open %s: %s\n", port, strerror(errno));
    return 2;
  }
  struct termios tio;
  if (tcgetattr(fd, &tio) == 0) {
    cfmakeraw(&tio);
    cfsetispeed(&tio, B115200);
    cfsetospeed(&tio, B115200);
    tcsetattr(fd, TCSANOW, &tio);
  }
  tcflush(fd, TCIFLUSH);  // nothing that came before this exchange
  std::string out = line + "\r\n";
  if (!write_fully(fd, out.data(), out.size())) {
    fprintf(stderr, "factory-station: write %s: %s\n", port, strerror(errno));
    return 2;
  }
  int wait = timeoutMs;
  char buf[4096];
  while (waitReadable(fd, wait)) {
    const ssize_t n = retry_eintr([&] { return read(fd, buf, sizeof(buf)); });
    if (n <= 0) break;
    reply->append(buf, static_cast<size_t>(n));
    wait = kQuietMs;
  }
  return 0;
}

// Sends one packet and reads the reply packet into `reply`; the exit status
// when none came.
int exchangeDiag(const char* path, const std::string& request, int timeoutMs,
                 std::string* reply) {
  struct sockaddr_un addr;
  memset(&addr, 0, sizeof(addr));
  addr.sun_family = AF_UNIX;
  if (strlen(path) >= sizeof(addr.sun_path)) {
    fprintf(stderr, "factory-station: socket path too long\n");
    return 2;
  }
  strncpy(addr.sun_path, path, sizeof(addr.sun_path) - 1);
  unique_fd socket_fd(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
  const int fd = socket_fd.get();
  if (!socket_fd.ok() ||
      connect(fd, reinterpret_cast<struct sockaddr*>(&addr), sizeof(addr)) != 0) {
    if (errno == ECONNREFUSED || errno == ENOENT) return noPhone(path);
    fprintf(stderr, "factory-station: connect %s: %s\n", path, strerror(errno));
    return 2;
  }
  const ssize_t sent =
      retry_eintr([&] { return send(fd, request.data(), request.size(), MSG_NOSIGNAL); });
  if (sent < 0) {
    fprintf(stderr, "factory-station: send: %s\n", strerror(errno));
    return 2;
  }
  std::vector<char> packet(65536);
  if (waitReadable(fd, timeoutMs)) {
    const ssize_t n = retry_eintr([&] { return recv(fd, packet.data(), packet.size(), 0); });
    if (n > 0) reply->assign(packet.data(), static_cast<size_t>(n));
  }
  return 0;
}

// How each command reads its request and the expected reply (as it prints
// replies), exchanges them and prints a reply.
struct command {
  const char* name;
  bool (*parseRequest)(const std::string& text, std::string* bytes);
  const char* request;  // what parseRequest takes
  bool (*parseReply)(const std::string& text, std::string* bytes);
  int (*exchange)(const char* path, const std::string& request, int timeoutMs,
                  std::string* reply);
  std::string (*printed)(const std::string& reply);
};

bool asIs(const std::string& text, std::string* bytes) {
  *bytes = text;
  return true;
}

const command kCommands[] = {
    {"at", &asIs, "an AT line", &unescaped, &exchangeAt, &escaped},
    {"diag", &parseHex, "a hex packet", &parseHex, &exchangeDiag, &hexOf},
};

bool parseTimeout(const char* text, int* timeoutMs) {
  char* end = nullptr;
  errno = 0;
  const long s = strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || s < 1 || s > kMaxTimeoutS) {
    fprintf(stderr, "factory-station: --timeout takes whole seconds from 1 to %ld, not '%s'\n",
            kMaxTimeoutS, text);
    return false;
  }
  *timeoutMs = static_cast<int>(s * 1000);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int timeoutMs = 5000;
  const char* expect = nullptr;
  int i = 1;
  while (i < argc && argv[i][0] == '-') {
    const std::string option = argv[i];
    if (option == "--help" || option == "-h") {
      usage(stdout);
      return 0;
    }
    if ((option == "--timeout" || option == "--expect") && i + 1 >= argc) {
      fprintf(stderr, "factory-station: %s needs a value\n", option.c_str());
      usage();
      return 2;
    }
    if (option == "--timeout") {
      if (!parseTimeout(argv[i + 1], &timeoutMs)) return 2;
    } else if (option == "--expect") {
      expect = argv[i + 1];
    } else {
      fprintf(stderr, "factory-station: unknown option %s\n", option.c_str());
      usage();
      return 2;
    }
    i += 2;
  }
  if (argc - i != 3) {
    usage();
    return 2;
  }
  const command* cmd = nullptr;
  for (const command& c : kCommands) {
    if (strcmp(argv[i], c.name) == 0) cmd = &c;
  }
  if (cmd == nullptr) {
    usage();
    return 2;
  }
  std::string request;
  if (!cmd->parseRequest(argv[i + 2], &request)) {
    fprintf(stderr, "factory-station: not %s: %s\n", cmd->request, argv[i + 2]);
    return 2;
  }
  std::string expected;
  if (expect != nullptr && !cmd->parseReply(expect, &expected)) {
    fprintf(stderr, "factory-station: --expect %s: not a reply as %s prints it\n", expect,
            cmd->name);
    return 2;
  }

  std::string reply;
  const int status = cmd->exchange(argv[i + 1], request, timeoutMs, &reply);
  if (status != 0) return status;
  if (reply.empty()) {
    fprintf(stderr, "factory-station: no reply\n");
    return 1;
  }
  printf("%s\n", cmd->printed(reply).c_str());
  if (expect != nullptr && reply != expected) {
    fprintf(stderr, "factory-station: expected %s\n", cmd->printed(expected).c_str());
    return 1;
  }
  return 0;
}
