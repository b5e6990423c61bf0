#!/usr/bin/env python3
"""A remote-CAPI controller for tests: answers the profile requests of the CAPI 2.0 library's rcapi
module on 127.0.0.1, so that the platform's own CAPI2032.DLL reports controllers; or misbehaves on
purpose, the way a broken or hostile server would.

    rcapi_emulator.py --channels 2,30 --port-file PORT --log LOG [--fault MODE] [--fault-file FILE]

listens on a port the system picks (written to PORT once it listens), has one controller per entry of
--channels with that many B channels, and logs every connection and request to LOG. SIGTERM or SIGINT
stops it cleanly. Unknown requests are logged and get no answer; nothing it receives can crash it.

Fault modes, for every connection (--fault) or for each new connection as FILE says when it is
accepted (--fault-file; a missing or empty file means --fault):
    none            answer every request
    silent          accept the connection, read the requests, never answer
    slow:SECONDS    answer each request SECONDS later
    drop-after:N    answer N requests, then close the connection
    info:VALUE      answer every profile request with this info value (e.g. 0x1109) and no profile
    cut-short       send the first half of each reply, then close the connection
No mode sends a frame longer than a real reply: the platform's rcapi client reads a frame's length from
the server and overflows a fixed buffer of its own with one of 0xFFFF bytes.

Frames, both ways: a 16-bit big-endian length counting the whole frame, then a CAPI-style header in
little-endian order (message length, application id, command, subcommand, message number).
- Profile request: command 0xE0, subcommand 0xFF, controller number (32 bits) at offset 10; 14 bytes.
- Profile reply: command 0xE1, subcommand 0xFF, info value (16 bits) at offset 10: 0 followed by the
  64-byte CAPI profile (word 0 controllers, word 1 B channels of the controller asked), or 0x2002 for a
  controller it does not have.
"""
import argparse
import heapq
import itertools
import os
import selectors
import signal
import socket
import struct
import sys
import time

PROFILE_REQUEST = (0xE0, 0xFF)
PROFILE_REPLY = (0xE1, 0xFF)
ILLEGAL_CONTROLLER = 0x2002
MAX_FRAME = 4096  # anything longer is no frame of ours: logged and the connection dropped
LONGEST_REPLY = 2 + 8 + 2 + 64  # length, header, info, profile: no reply of ours is longer


def parse_fault(text):
    """A fault mode as (name, argument); raises ValueError for anything else."""
    text = text.strip()
    name, _, argument = text.partition(":")
    if name in ("none", "silent", "cut-short") and not argument:
        return name, None
    if name == "slow":
        seconds = float(argument)
        if not 0 <= seconds <= 3600:
            raise ValueError(text)
        return name, seconds
    if name == "drop-after":
        count = int(argument)
        if count < 0:
            raise ValueError(text)
        return name, count
    if name == "info":
        value = int(argument, 0)
        if not 0 <= value <= 0xFFFF:
            raise ValueError(text)
        return name, value
    raise ValueError(text)


def fault_text(fault):
    name, argument = fault
    if argument is None:
        return name
    return "%s:%s" % (name, "0x%04X" % argument if name == "info" else argument)


class Connection:
    def __init__(self, sock, fault):
        self.sock = sock
        self.fault = fault
        self.buffer = b""
        self.answered = 0


class Emulator:
    def __init__(self, channels, log, fault, fault_file):
        self.channels = channels
        self.log = log
        self.fault = fault
        self.fault_file = fault_file
        self.selector = selectors.DefaultSelector()
        self.connections = {}
        self.later = []  # (when, order, connection, frame): answers that wait for their time
        self.order = itertools.count()
        self.running = True

    def note(self, text):
        self.log.write("%.3f %s\n" % (time.time(), text))
        self.log.flush()

    def fault_for_new_connection(self):
        if self.fault_file:
            try:
                with open(self.fault_file) as f:
                    text = f.read().strip()
            except OSError:
                text = ""
            if text:
                try:
                    return parse_fault(text)
                except ValueError:
                    self.note("unknown fault mode '%s' in %s: none" % (text, self.fault_file))
                    return ("none", None)
        return self.fault

    def profile(self, controller):
        words = [len(self.channels), self.channels[controller - 1] if controller > 0 else 0]
        return struct.pack("<HH", *words) + bytes(60)

    def reply(self, request, fault):
        """The reply frame to a request and what it says, or None for a request that gets none."""
        _, _, application, command, subcommand, number, controller = struct.unpack("<HHHBBHI", request[:14])
        if (command, subcommand) != PROFILE_REQUEST or len(request) != 14:
            self.note("unknown request (%d bytes): %s" % (len(request), request.hex(" ")))
            return None
        if fault[0] == "info":
            said = "info 0x%04X" % fault[1]
            body = struct.pack("<H", fault[1])
        elif controller > len(self.channels):
            said = "illegal controller"
            body = struct.pack("<H", ILLEGAL_CONTROLLER)
        elif controller == 0:
            said = "%d controllers" % len(self.channels)
            body = struct.pack("<H", 0) + self.profile(0)
        else:
            said = "%d B channels" % self.channels[controller - 1]
            body = struct.pack("<H", 0) + self.profile(controller)
        header = struct.pack("<HHBBH", 0, application, PROFILE_REPLY[0], PROFILE_REPLY[1], number)
        frame = struct.pack(">H", 2 + len(header) + len(body)) + header + body
        assert len(frame) <= LONGEST_REPLY
        return "profile request for controller %d: %s" % (controller, said), frame

    def accept(self, listener):
        sock, address = listener.accept()
        sock.setblocking(False)
        connection = Connection(sock, self.fault_for_new_connection())
        self.connections[sock] = connection
        self.selector.register(sock, selectors.EVENT_READ, self.receive)
        self.note("connection from %s:%d (fault: %s)" % (address + (fault_text(connection.fault),)))

    def drop(self, connection, why):
        if connection.sock not in self.connections:
            return
        self.note("connection closed (%s)" % why)
        self.selector.unregister(connection.sock)
        del self.connections[connection.sock]
        connection.sock.close()

    def send(self, connection, frame):
        """Sends one reply as the connection's fault mode has it."""
        name, argument = connection.fault
        if name == "cut-short":
            frame = frame[:len(frame) // 2]
        try:
            connection.sock.sendall(frame)
        except OSError as error:
            self.drop(connection, str(error))
            return
        connection.answered += 1
        if name == "cut-short":
            self.drop(connection, "after %d of the reply's bytes (cut-short)" % len(frame))
        elif name == "drop-after" and connection.answered >= argument:
            self.drop(connection, "after %d answers (drop-after)" % connection.answered)

    def answer(self, connection, request):
        name, argument = connection.fault
        if name == "drop-after" and connection.answered >= argument:
            self.drop(connection, "after %d answers (drop-after)" % connection.answered)
            return
        reply = self.reply(request, connection.fault)
        if reply is None:
            return
        said, frame = reply
        if name == "silent":
            self.note(said.split(": ")[0] + ": not answered (silent)")
        elif name == "slow":
            self.note("%s (answered in %g s)" % (said, argument))
            heapq.heappush(self.later, (time.monotonic() + argument, next(self.order), connection, frame))
        else:
            self.note(said)
            self.send(connection, frame)

    def receive(self, sock):
        connection = self.connections[sock]
        try:
            data = sock.recv(65536)
        except OSError as error:
            self.drop(connection, str(error))
            return
        if not data:
            self.drop(connection, "by the peer")
            return
        buffer = connection.buffer + data
        while len(buffer) >= 2 and sock in self.connections:
            length = struct.unpack(">H", buffer[:2])[0]
            if length < 14 or length > MAX_FRAME:
                self.note("unknown request (frame length %d): %s" % (length, buffer[:32].hex(" ")))
                if length < 2 or length > MAX_FRAME:
                    self.drop(connection, "no frame")
                    return
            if len(buffer) < length:
                break
            frame, buffer = buffer[:length], buffer[length:]
            if length >= 14:
                self.answer(connection, frame)
        connection.buffer = buffer

    def send_due_answers(self):
        now = time.monotonic()
        while self.later and self.later[0][0] <= now:
            _, _, connection, frame = heapq.heappop(self.later)
            if connection.sock in self.connections:
                self.send(connection, frame)

    def serve(self, port_file):
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", 0))
        listener.listen(16)
        listener.setblocking(False)
        self.selector.register(listener, selectors.EVENT_READ, self.accept)
        port = listener.getsockname()[1]
        self.note("listening on 127.0.0.1:%d with B channels %s (fault: %s)"
                  % (port, ",".join(map(str, self.channels)), fault_text(self.fault)))
        with open(port_file + ".new", "w") as out:
            out.write("%d\n" % port)
        os.replace(port_file + ".new", port_file)
        while self.running:
            timeout = 0.5
            if self.later:
                timeout = max(0.0, min(timeout, self.later[0][0] - time.monotonic()))
            for key, _ in self.selector.select(timeout=timeout):
                key.data(key.fileobj)
            self.send_due_answers()
        for sock in list(self.connections):
            sock.close()
        listener.close()
        self.note("stopped")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--channels", required=True, help="B channels per controller, e.g. 2,30")
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--fault", default="none", help="fault mode for every connection (see above)")
    parser.add_argument("--fault-file", help="file naming the fault mode of each new connection")
    arguments = parser.parse_args()
    channels = [int(count) for count in arguments.channels.split(",") if count]
    if not channels or any(not 0 <= count <= 0xFFFF for count in channels) or len(channels) > 0xFFFF:
        parser.error("--channels needs 1 to 65535 counts of 0 to 65535")
    try:
        fault = parse_fault(arguments.fault)
    except ValueError:
        parser.error("unknown fault mode '%s'" % arguments.fault)
    with open(arguments.log, "a") as log:
        emulator = Emulator(channels, log, fault, arguments.fault_file)

        def stop(signum, frame):
            emulator.running = False

        signal.signal(signal.SIGTERM, stop)
        signal.signal(signal.SIGINT, stop)
        emulator.serve(arguments.port_file)
    return 0


if __name__ == "__main__":
    sys.exit(main())
