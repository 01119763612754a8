#!/usr/bin/python3
"""factory-sim as the stations of a production line meet it: pyserial and
picocom on its AT port, Python's own socket module on its diag socket.

    station_clients_test.py FACTORY_SIM [unittest arguments]

Runs only inside sim/sandbox: the simulated phone writes fixed device paths.
"""
import ast
import os
import re
import select
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest

import serial

FACTORY_SIM = ""
READY_TIMEOUT_S = 40
ANSWER_TIMEOUT_S = 5
# After the expected answer: how long the port must stay silent, so that a
# spurious second reply (a continuation answered on its own) shows.
QUIET_S = 0.3


GUIDE = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
                     "README.md")


def guide_ask():
    """The guide's ask() and its examples (line, the answer its comment
    shows): the python block under "### pyserial" of the top README, run up
    to where it opens the port."""
    with open(GUIDE, encoding="utf-8") as f:
        text = f.read()
    section = text[text.index("### pyserial\n"):]
    block = section.split("```python\n", 1)[1].split("```", 1)[0]
    space = {}
    exec(block.split("\nport = ", 1)[0], space)
    examples = [(line, ast.literal_eval(answer)) for line, answer in
                re.findall(r'^print\(ask\(port, "([^"]*)"\)\)\s+# (b.*)$', block, re.M)]
    return space["ask"], examples


def inside_sandbox():
    return os.environ.get("SIM_ROOT") == "1" and os.path.exists("/sim/commands.log")


def phone_property(name):
    with open(os.path.join("/sim/properties", name), encoding="ascii") as f:
        return f.read()


class Phone:
    """factory-sim started (with the test application unless `args` say
    otherwise), up to its "ready"."""

    def __init__(self, args=("--app",)):
        # In the build tree beside the binary: factory-sim refuses a socket
        # in a folder of the phone's own, which the host cannot see.
        self.run_dir = tempfile.mkdtemp(prefix="run.", dir=os.path.dirname(FACTORY_SIM))
        self.diag_socket = os.path.join(self.run_dir, "diag.sock")
        self.proc = subprocess.Popen(
            [FACTORY_SIM, "--diag-socket", self.diag_socket] + list(args),
            stdout=subprocess.PIPE)
        self.banner = []
        out = self.proc.stdout.fileno()
        partial = b""
        end = time.monotonic() + READY_TIMEOUT_S
        while "ready" not in self.banner:
            left = end - time.monotonic()
            if left <= 0 or not select.select([out], [], [], left)[0]:
                break
            chunk = os.read(out, 512)
            if not chunk:
                break
            partial += chunk
            *lines, partial = partial.split(b"\n")
            self.banner += [l.decode() for l in lines]
        self.at_port = next((l[len("AT port: "):] for l in self.banner
                             if l.startswith("AT port: ")), "")

    def ready(self):
        return "ready" in self.banner and self.at_port != ""

    def stop(self):
        self.proc.terminate()
        try:
            status = self.proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            status = self.proc.wait()
        self.proc.stdout.close()
        if os.path.exists(self.diag_socket):
            os.unlink(self.diag_socket)
        os.rmdir(self.run_dir)
        return status


class StationCase(unittest.TestCase):
    """One phone for the client's cases, as one station meets one phone."""

    @classmethod
    def setUpClass(cls):
        cls.phone = Phone()
        if not cls.phone.ready():
            cls.phone.stop()
            raise RuntimeError("factory-sim not ready: %r" % cls.phone.banner)

    @classmethod
    def tearDownClass(cls):
        assert cls.phone.stop() == 0, "factory-sim did not end cleanly"


class PyserialStation(StationCase):
    """AT lines as a pyserial script sends them."""

    def setUp(self):
        self.port = serial.Serial(self.phone.at_port, baudrate=115200, bytesize=8,
                                  parity="N", stopbits=1, timeout=0.05)

    def tearDown(self):
        self.port.close()

    def answer(self, expected, timeout=ANSWER_TIMEOUT_S):
        """What comes back: until `expected` is in or the time is up, then
        whatever else arrives before the port is quiet."""
        got = b""
        end = time.monotonic() + timeout
        while len(got) < len(expected) and time.monotonic() < end:
            got += self.port.read(len(expected) - len(got))
        quiet_end = time.monotonic() + QUIET_S
        while time.monotonic() < quiet_end:
            more = self.port.read(256)
            if more:
                got += more
                quiet_end = time.monotonic() + QUIET_S
        return got

    def test_words_in_one_write_each(self):
        cases = [
            ("query word", b"AT+QUERY=VERSION\r\n",
             phone_property("ro.vendor.build.display.qenid").encode()),
            ("run-case word", b"AT+RUNCASE=KEY_TEST\r\n", b"\r\npass\r\n"),
            # The control table answers this word itself (thirteen flags
            # are too few), so the demo application's pass never shows.
            ("control word", b"AT+CTRL=setQenCali,1111111111111\r\n", b"\r\nfail\r\n"),
            # No table of the library holds these words: the test
            # application answers the one its table (the default profile's
            # app.json) lists, and fails the one it does not know.
            ("word the client knows", b"AT+QUERY=imei1\r\n", b"864512040001234"),
            ("word no one knows", b"AT+QUERY=station_probe\r\n", b"\r\nfail\r\n"),
        ]
        for name, line, expected in cases:
            with self.subTest(name):
                self.port.write(line)
                self.assertEqual(self.answer(expected), expected)

    def test_guide_examples(self):
        ask, examples = guide_ask()
        self.assertGreaterEqual(len(examples), 3)
        for line, expected in examples:
            with self.subTest(line):
                self.assertEqual(ask(self.port, line), expected)
        self.assertEqual(self.answer(b""), b"", "bytes after the last answer")

    def test_guide_ask_takes_a_pass_fail_answer_at_its_line_end(self):
        ask, _ = guide_ask()
        # Were it waiting for quiet, it would take 5 s more.
        started = time.monotonic()
        self.assertEqual(ask(self.port, "AT+RUNCASE=KEY_TEST", wait=10, quiet=5), b"\r\npass\r\n")
        self.assertLess(time.monotonic() - started, 4)
        # A query answer has no line end: it ends with quiet.
        expected = phone_property("ro.vendor.build.display.qenid").encode()
        self.assertEqual(ask(self.port, "AT+QUERY=VERSION"), expected)

    def test_line_in_two_writes_is_answered_as_one_line(self):
        self.port.write(b"AT+QUERY=VER")
        # Long enough for the reader to take the first part as a chunk of
        # its own, well inside the phone's 200 ms wait for a continuation.
        time.sleep(0.02)
        self.port.write(b"SION\r\n")
        expected = phone_property("ro.vendor.build.display.qenid").encode()
        self.assertEqual(self.answer(expected), expected)

    def test_two_lines_in_one_write_are_answered_each_in_order(self):
        self.port.write(b"AT+QUERY=VERSION\r\nAT+RUNCASE=KEY_TEST\r\n")
        expected = phone_property("ro.vendor.build.display.qenid").encode() + b"\r\npass\r\n"
        self.assertEqual(self.answer(expected), expected)

    def test_line_under_five_bytes_is_answered_after_the_read_timeout(self):
        started = time.monotonic()
        self.port.write(b"AT\r\n")
        self.assertEqual(self.answer(b"\r\nOK\r\n"), b"\r\nOK\r\n")
        # The port returns a read of fewer than 5 bytes only after 2 s
        # without a further byte.
        self.assertGreaterEqual(time.monotonic() - started, 1.5)


class PicocomStation(StationCase):
    """One picocom session whose init string holds the station's lines."""

    def test_init_string_of_two_lines_is_answered_line_by_line(self):
        run = subprocess.run(
            ["picocom", "--quiet", "--baud", "115200", "--exit-after", "1000",
             "--initstring", "AT+QUERY=VERSION\r\nAT+RUNCASE=KEY_TEST\r\n",
             self.phone.at_port],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, timeout=20)
        self.assertEqual(run.returncode, 0)
        self.assertEqual(run.stdout, phone_property("ro.vendor.build.display.qenid").encode() +
                         b"\r\npass\r\n")


def fac_request(group, sub, type_=0, payload=b"\x00"):
    """A factory command (diag command 251 of subsystem 11): the 16-byte
    header, little-endian, then the payload."""
    return struct.pack("<BBHHHIB3x", 75, 11, 251, 0, group, sub, type_) + payload


def ftm_request(cmd, data):
    """An FTM command (diag command 52 of subsystem 11): the command at 4,
    four bytes not read, its data from 10."""
    return struct.pack("<BBHH4x", 75, 11, 52, cmd) + data


def with_error(request, error):
    return request[:4] + struct.pack("<H", error) + request[6:]


class DiagSocketStation(StationCase):
    """Diag request packets over the SOCK_SEQPACKET socket, one per message."""

    def exchange(self, request):
        with socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET) as s:
            s.settimeout(ANSWER_TIMEOUT_S)
            s.connect(self.phone.diag_socket)
            s.send(request)
            return s.recv(65536)

    def test_factory_command_reaches_its_row(self):
        # Drive node (group 0, sub-command 14), operation 0 at byte 18: a
        # 52-byte reply with the request's header, status 0 at byte 16 and
        # 32 zero data bytes.
        request = fac_request(0, 14, payload=b"\x00\x00\x00")
        self.assertEqual(self.exchange(request), request[:16] + bytes(36))

    def test_refused_group_is_answered_with_its_error_number(self):
        # Group 5 is refused before the table is read: error reply 19, the
        # request echoed with error number 11 at offset 4.
        request = fac_request(5, 0)
        self.assertEqual(self.exchange(request), bytes([19]) + with_error(request, 11))

    def test_ftm_file_name_with_a_slash_is_the_path_itself(self):
        cases = [
            ("/data/ftm_probe.txt", "/data/ftm_probe.txt"),
            ("ftm_probe.txt", "/data/vendor/fac_sources/FTM_AP/ftm_probe.txt"),
        ]
        for name, path in cases:
            with self.subTest(name):
                # 52/6: the name, the append flag, the size, the data; status at 10.
                reply = self.exchange(ftm_request(6, name.encode() + b"\0" +
                                                  struct.pack("<BH", 0, 5) + b"probe"))
                self.assertEqual(reply, ftm_request(6, b"")[:6] + bytes(6))
                with open(path, "rb") as f:
                    self.assertEqual(f.read(), b"probe")
                # 52/5: offset, most bytes, the name; status, size, offset,
                # count and the bytes from 10.
                reply = self.exchange(ftm_request(5, struct.pack("<IH", 0, 64) +
                                                  name.encode() + b"\0"))
                self.assertEqual(len(reply), 1046)
                self.assertEqual(reply[10:27], struct.pack("<HIIH", 0, 5, 0, 5) + b"probe")


if __name__ == "__main__":
    if not inside_sandbox():
        sys.stderr.write("refusing to run outside sim/sandbox\n")
        sys.exit(2)
    if len(sys.argv) < 2:
        sys.stderr.write(__doc__)
        sys.exit(2)
    FACTORY_SIM = sys.argv[1]
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
