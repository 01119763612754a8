// factory-station: the test station's side of one exchange with the
// simulated phone.
//
//   factory-station at PORT LINE       sends LINE and "\r\n" on the serial
//                                      port, prints the reply with \r, \n
//                                      and other control bytes escaped
//   factory-station diag SOCKET HEX    sends one raw diag packet, prints the
//                                      reply packet as hex
//
// Options before the command: --timeout SECONDS (first reply byte, default
// 5). Exit status 0 when a reply came, 1 when none did, 2 on a usage or
// system error.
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

// On standard output when asked for (--help), on standard error otherwise.
void usage(FILE* to = stderr) {
  fprintf(to,
          "usage: factory-station [--timeout SECONDS] at PORT LINE\n"
          "       factory-station [--timeout SECONDS] diag SOCKET HEX\n"
          "  at PORT LINE     sends LINE and \\r\\n, prints the reply with control bytes escaped\n"
          "  diag SOCKET HEX  sends one raw diag packet, prints the reply packet as hex\n"
          "  --timeout        seconds to wait for the first reply byte (default 5)\n"
          "Exit status: 0 a reply came, 1 none did, 2 a usage or system error.\n");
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

// Hex digits in pairs; blanks, colons and a leading "0x" of a pair are allowed.
bool parseHex(const std::string& text, std::vector<unsigned char>* out) {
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
      out->push_back(static_cast<unsigned char>(high * 16 + v));
      high = -1;
    }
  }
  return high < 0 && !out->empty();
}

int runAt(const char* port, const std::string& line, int timeoutMs) {
  unique_fd port_fd(open_cloexec(port, O_RDWR | O_NOCTTY));
  const int fd = port_fd.get();
  if (!port_fd.ok()) {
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
  std::string reply;
  int wait = timeoutMs;
  char buf[4096];
  while (waitReadable(fd, wait)) {
    const ssize_t n = retry_eintr([&] { return read(fd, buf, sizeof(buf)); });
    if (n <= 0) break;
    reply.append(buf, static_cast<size_t>(n));
    wait = kQuietMs;
  }
  port_fd.reset();
  if (reply.empty()) {
    fprintf(stderr, "factory-station: no reply\n");
    return 1;
  }
  printf("%s\n", escaped(reply).c_str());
  return 0;
}

int runDiag(const char* path, const std::string& hex, int timeoutMs) {
  std::vector<unsigned char> request;
  if (!parseHex(hex, &request)) {
    fprintf(stderr, "factory-station: not a hex packet: %s\n", hex.c_str());
    return 2;
  }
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
    fprintf(stderr, "factory-station: connect %s: %s\n", path, strerror(errno));
    return 2;
  }
  const ssize_t sent =
      retry_eintr([&] { return send(fd, request.data(), request.size(), MSG_NOSIGNAL); });
  if (sent < 0) {
    fprintf(stderr, "factory-station: send: %s\n", strerror(errno));
    return 2;
  }
  std::vector<unsigned char> reply(65536);
  ssize_t n = -1;
  if (waitReadable(fd, timeoutMs)) {
    n = retry_eintr([&] { return recv(fd, reply.data(), reply.size(), 0); });
  }
  socket_fd.reset();
  if (n <= 0) {
    fprintf(stderr, "factory-station: no reply\n");
    return 1;
  }
  for (ssize_t i = 0; i < n; i++) printf("%s%02x", i == 0 ? "" : " ", reply[i]);
  printf("\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int timeoutMs = 5000;
  int i = 1;
  while (i < argc && argv[i][0] == '-') {
    if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
      usage(stdout);
      return 0;
    }
    if (strcmp(argv[i], "--timeout") == 0 && i + 1 < argc) {
      char* end = nullptr;
      long s = strtol(argv[i + 1], &end, 10);
      if (end == argv[i + 1] || *end != '\0' || s < 1 || s > 3600) {
        usage();
        return 2;
      }
      timeoutMs = static_cast<int>(s * 1000);
      i += 2;
    } else {
      usage();
      return 2;
    }
  }
  if (argc - i != 3) {
    usage();
    return 2;
  }
  if (strcmp(argv[i], "at") == 0) return runAt(argv[i + 1], argv[i + 2], timeoutMs);
  if (strcmp(argv[i], "diag") == 0) return runDiag(argv[i + 1], argv[i + 2], timeoutMs);
  usage();
  return 2;
}
