#!/usr/bin/env python3
"""The remote-CAPI controller emulator on its own: profile answers byte for byte, unknown and malformed
input logged without an answer and without harm, and a clean stop."""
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


class EmulatorTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.log = os.path.join(self.folder, "log")
        port_file = os.path.join(self.folder, "port")
        self.process = subprocess.Popen([sys.executable, os.path.join(HERE, "rcapi_emulator.py"),
                                         "--channels", "2,30", "--port-file", port_file, "--log", self.log])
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

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        self.assertEqual(self.process.wait(timeout=10), 0)
        with open(self.log) as f:
            return f.read()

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


if __name__ == "__main__":
    unittest.main()
