#!/usr/bin/env python3
"""A remote-CAPI controller for tests: answers the profile requests of the CAPI 2.0 library's rcapi
module on 127.0.0.1, so that the platform's own CAPI2032.DLL reports controllers.

    rcapi_emulator.py --channels 2,30 --port-file PORT --log LOG

listens on a port the system picks (written to PORT once it listens), has one controller per entry of
--channels with that many B channels, and logs every connection and request to LOG. SIGTERM or SIGINT
stops it cleanly. Unknown requests are logged and get no answer; nothing it receives can crash it.

Frames, both ways: a 16-bit big-endian length counting the whole frame, then a CAPI-style header in
little-endian order (message length, application id, command, subcommand, message number).
- Profile request: command 0xE0, subcommand 0xFF, controller number (32 bits) at offset 10; 14 bytes.
- Profile reply: command 0xE1, subcommand 0xFF, info value (16 bits) at offset 10: 0 followed by the
  64-byte CAPI profile (word 0 controllers, word 1 B channels of the controller asked), or 0x2002 for a
  controller it does not have.
"""
import argparse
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


class Emulator:
    def __init__(self, channels, log):
        self.channels = channels
        self.log = log
        self.selector = selectors.DefaultSelector()
        self.buffers = {}
        self.running = True

    def note(self, text):
        self.log.write("%.3f %s\n" % (time.time(), text))
        self.log.flush()

    def profile(self, controller):
        words = [len(self.channels), self.channels[controller - 1] if controller > 0 else 0]
        return struct.pack("<HH", *words) + bytes(60)

    def reply(self, request):
        _, _, application, command, subcommand, number, controller = struct.unpack("<HHHBBHI", request[:14])
        if (command, subcommand) != PROFILE_REQUEST or len(request) != 14:
            self.note("unknown request (%d bytes): %s" % (len(request), request.hex(" ")))
            return None
        if controller > len(self.channels):
            self.note("profile request for controller %d: illegal controller" % controller)
            body = struct.pack("<H", ILLEGAL_CONTROLLER)
        elif controller == 0:
            self.note("profile request for controller 0: %d controllers" % len(self.channels))
            body = struct.pack("<H", 0) + self.profile(0)
        else:
            self.note("profile request for controller %d: %d B channels" % (controller, self.channels[controller - 1]))
            body = struct.pack("<H", 0) + self.profile(controller)
        header = struct.pack("<HHBBH", 0, application, PROFILE_REPLY[0], PROFILE_REPLY[1], number)
        return struct.pack(">H", 2 + len(header) + len(body)) + header + body

    def accept(self, listener):
        connection, address = listener.accept()
        connection.setblocking(False)
        self.buffers[connection] = b""
        self.selector.register(connection, selectors.EVENT_READ, self.receive)
        self.note("connection from %s:%d" % address)

    def drop(self, connection, why):
        self.note("connection closed (%s)" % why)
        self.selector.unregister(connection)
        del self.buffers[connection]
        connection.close()

    def receive(self, connection):
        try:
            data = connection.recv(65536)
        except OSError as error:
            self.drop(connection, str(error))
            return
        if not data:
            self.drop(connection, "by the peer")
            return
        buffer = self.buffers[connection] + data
        while len(buffer) >= 2:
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
                answer = self.reply(frame)
                if answer is not None:
                    try:
                        connection.sendall(answer)
                    except OSError as error:
                        self.drop(connection, str(error))
                        return
        self.buffers[connection] = buffer

    def serve(self, port_file):
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", 0))
        listener.listen(16)
        listener.setblocking(False)
        self.selector.register(listener, selectors.EVENT_READ, self.accept)
        port = listener.getsockname()[1]
        self.note("listening on 127.0.0.1:%d with B channels %s" % (port, ",".join(map(str, self.channels))))
        with open(port_file + ".new", "w") as out:
            out.write("%d\n" % port)
        os.replace(port_file + ".new", port_file)
        while self.running:
            for key, _ in self.selector.select(timeout=0.5):
                key.data(key.fileobj)
        for connection in list(self.buffers):
            connection.close()
        listener.close()
        self.note("stopped")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--channels", required=True, help="B channels per controller, e.g. 2,30")
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--log", required=True)
    arguments = parser.parse_args()
    channels = [int(count) for count in arguments.channels.split(",") if count]
    if not channels or any(not 0 <= count <= 0xFFFF for count in channels) or len(channels) > 0xFFFF:
        parser.error("--channels needs 1 to 65535 counts of 0 to 65535")
    with open(arguments.log, "a") as log:
        emulator = Emulator(channels, log)

        def stop(signum, frame):
            emulator.running = False

        signal.signal(signal.SIGTERM, stop)
        signal.signal(signal.SIGINT, stop)
        emulator.serve(arguments.port_file)
    return 0


if __name__ == "__main__":
    sys.exit(main())
