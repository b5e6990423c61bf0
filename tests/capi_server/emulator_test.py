#!/usr/bin/env python3
"""The remote-CAPI controller emulator on its own: profile answers byte for byte, unknown and malformed
input logged without an answer and without harm, each fault mode as it reaches a client, and a clean
stop."""
import os
import random
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))


def request(controller, command=0xE0, subcommand=0xFF, number=0):
    return struct.pack(">H", 14) + struct.pack("<HHBBHI", 0, 0, command, subcommand, number, controller)


def reply(info, profile=b""):
    return struct.pack(">H", 12 + len(profile)) + struct.pack("<HHBBHH", 0, 0, 0xE1, 0xFF, 0, info) + profile


def profile(controllers, channels):
    return struct.pack("<HH", controllers, channels) + bytes(60)


class EmulatorCase(unittest.TestCase):
    """An emulator of 2 and 30 B channels with a fault file, started for each test."""
    options = []

    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.log = os.path.join(self.folder, "log")
        self.fault_file = os.path.join(self.folder, "fault")
        port_file = os.path.join(self.folder, "port")
        self.process = subprocess.Popen([sys.executable, os.path.join(HERE, "rcapi_emulator.py"),
                                         "--channels", "2,30", "--port-file", port_file, "--log", self.log,
                                         "--fault-file", self.fault_file] + self.options)
        for _ in range(200):
            if os.path.exists(port_file):
                break
            time.sleep(0.02)
        with open(port_file) as f:
            self.port = int(f.read())

    def tearDown(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()

    def connect(self):
        connection = socket.create_connection(("127.0.0.1", self.port), timeout=5)
        return connection

    def receive_frame(self, connection):
        data = b""
        while len(data) < 2 or len(data) < struct.unpack(">H", data[:2])[0]:
            chunk = connection.recv(4096)
            if not chunk:
                break
            data += chunk
        return data

    def receive_all(self, connection, seconds):
        """Everything that arrives within `seconds`, and whether the server closed the connection."""
        connection.settimeout(0.05)
        data = b""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            try:
                chunk = connection.recv(4096)
            except socket.timeout:
                continue
            if not chunk:
                return data, True
            data += chunk
        return data, False

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        self.assertEqual(self.process.wait(timeout=10), 0)
        with open(self.log) as f:
            return f.read()



class EmulatorTest(EmulatorCase):
    def test_profile_answers(self):
        connection = self.connect()
        cases = [
            (0, struct.pack(">H", 76) + struct.pack("<HHBBHH", 0, 0, 0xE1, 0xFF, 0, 0) + struct.pack("<HH", 2, 0) + bytes(60)),
            (1, struct.pack(">H", 76) + struct.pack("<HHBBHH", 0, 0, 0xE1, 0xFF, 0, 0) + struct.pack("<HH", 2, 2) + bytes(60)),
            (2, struct.pack(">H", 76) + struct.pack("<HHBBHH", 0, 0, 0xE1, 0xFF, 0, 0) + struct.pack("<HH", 2, 30) + bytes(60)),
            (3, struct.pack(">H", 12) + struct.pack("<HHBBHH", 0, 0, 0xE1, 0xFF, 0, 0x2002)),
        ]
        for controller, expected in cases:
            connection.sendall(request(controller))
            self.assertEqual(self.receive_frame(connection), expected, "controller %d" % controller)
        connection.close()
        log = self.stop()
        self.assertIn("profile request for controller 2: 30 B channels", log)
        self.assertIn("profile request for controller 3: illegal controller", log)
        self.assertIn("stopped", log)

    def test_bad_input_gets_no_answer_and_does_no_harm(self):
        rng = random.Random(7)
        garbage = [
            request(1, command=0x02),                                   # another command: unknown
            struct.pack(">H", 20) + bytes(18),                          # a frame of the wrong size
            struct.pack(">H", 1) + b"x",                                # a length too short to be a frame
            struct.pack(">H", 0xFFFF) + bytes(100),                     # a length past any frame
            request(0)[:7],                                             # half a frame, then gone
            bytes(rng.randrange(256) for _ in range(5000)),             # noise
        ]
        for data in garbage:
            connection = self.connect()
            connection.sendall(data)
            connection.settimeout(0.3)
            try:
                answer = connection.recv(4096)
            except socket.timeout:
                answer = b""
            self.assertEqual(answer, b"", data[:16].hex())
            connection.close()
        # Still answering afterwards.
        connection = self.connect()
        connection.sendall(request(2))
        self.assertEqual(struct.unpack("<H", self.receive_frame(connection)[14:16])[0], 30)
        connection.close()
        log = self.stop()
        self.assertIn("unknown request", log)


    def test_fault_modes(self):
        # (mode, requests sent one after another, what arrives within the wait, closed by the server, log)
        cases = [
            ("none", [0, 2], reply(0, profile(2, 0)) + reply(0, profile(2, 30)), False,
             "profile request for controller 2: 30 B channels"),
            ("silent", [0, 1], b"", False, "not answered (silent)"),
            ("drop-after:1", [0, 1], reply(0, profile(2, 0)), True, "after 1 answers (drop-after)"),
            ("drop-after:0", [1], b"", True, "after 0 answers (drop-after)"),
            ("info:0x1109", [0, 2], reply(0x1109) + reply(0x1109), False, "info 0x1109"),
            ("cut-short", [2], reply(0, profile(2, 30))[:38], True, "(cut-short)"),
        ]
        for mode, controllers, expected, closed, logged in cases:
            with open(self.fault_file, "w") as f:
                f.write(mode + "\n")
            connection = self.connect()
            for controller in controllers:
                connection.sendall(request(controller))
            data, was_closed = self.receive_all(connection, 0.6)
            connection.close()
            self.assertEqual(data, expected, mode)
            self.assertEqual(was_closed, closed, mode)
            with open(self.log) as f:
                log = f.read()
            self.assertIn("(fault: %s)" % mode, log, mode)
            self.assertIn(logged, log, mode)

    def test_slow_answers_come_late_and_whole(self):
        with open(self.fault_file, "w") as f:
            f.write("slow:0.5")
        connection = self.connect()
        started = time.monotonic()
        connection.sendall(request(0) + request(2))
        connection.settimeout(5)
        first = connection.recv(1)
        waited = time.monotonic() - started
        self.assertGreaterEqual(waited, 0.45)
        data, closed = self.receive_all(connection, 0.3)
        self.assertEqual(first + data, reply(0, profile(2, 0)) + reply(0, profile(2, 30)))
        self.assertFalse(closed)
        # A connection made meanwhile without a fault file is answered at once.
        os.remove(self.fault_file)
        other = self.connect()
        other.sendall(request(1))
        self.assertEqual(self.receive_all(other, 0.3), (reply(0, profile(2, 2)), False))
        other.close()
        connection.close()


class EmulatorFaultOptionTest(EmulatorCase):
    options = ["--fault", "silent"]

    def test_sets_the_mode_the_fault_file_does_not_name(self):
        connection = self.connect()
        connection.sendall(request(2))
        self.assertEqual(self.receive_all(connection, 0.3), (b"", False))
        connection.close()
        with open(self.fault_file, "w") as f:
            f.write("none")
        connection = self.connect()
        connection.sendall(request(2))
        self.assertEqual(self.receive_all(connection, 0.3), (reply(0, profile(2, 30)), False))
        connection.close()
        log = self.stop()
        self.assertIn("not answered (silent)", log)
        self.assertIn("(fault: none)", log)


if __name__ == "__main__":
    unittest.main()
