#!/usr/bin/python3
"""A one-shot SNTP server on the loopback interface for the picker's tests.

Binds 127.0.0.1 on a free UDP port, prints the port on a line of its own,
answers the requests it receives as the options say, and exits after
--count requests (or after ten idle seconds).

    sntp_responder.py [--seconds N|now] [--fraction F] [--leap L] [--stratum S]
                      [--mode M] [--originate echo|zero|other] [--length BYTES]
                      [--silent] [--count N]

--seconds and --fraction give the transmit timestamp (NTP's 32-bit seconds
since 1900, "now" for the current time, and the 32-bit fraction). The
originate timestamp echoes the request's transmit timestamp unless
--originate says otherwise.
"""
import argparse
import socket
import struct
import sys
import time

p = argparse.ArgumentParser()
p.add_argument("--seconds", default="now")
p.add_argument("--fraction", type=int, default=0x80000000)
p.add_argument("--leap", type=int, default=0)
p.add_argument("--stratum", type=int, default=2)
p.add_argument("--mode", type=int, default=4)
p.add_argument("--originate", default="echo", choices=["echo", "zero", "other"])
p.add_argument("--length", type=int, default=48)
p.add_argument("--silent", action="store_true")
p.add_argument("--count", type=int, default=1)
a = p.parse_args()

NTP_TO_UNIX = 2208988800

sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sock.bind(("127.0.0.1", 0))
sock.settimeout(10)
print(sock.getsockname()[1], flush=True)

for _ in range(a.count):
    try:
        request, peer = sock.recvfrom(1024)
    except socket.timeout:
        sys.exit(1)
    if a.silent:
        continue
    if a.seconds == "now":
        seconds = (int(time.time()) + NTP_TO_UNIX) % 2**32
    else:
        seconds = int(a.seconds)
    transmit = request[40:48] if len(request) >= 48 else bytes(8)
    originate = {"echo": transmit, "zero": bytes(8),
                 "other": struct.pack(">II", (struct.unpack(">I", transmit[:4])[0] + 1) % 2**32, 0)}[a.originate]
    reply = bytes([(a.leap << 6) | (4 << 3) | a.mode, a.stratum, 6, 0xEC]) + bytes(20)
    reply += originate + struct.pack(">II", seconds, 0) + struct.pack(">II", seconds, a.fraction)
    sock.sendto(reply[:a.length] if a.length <= len(reply) else reply + bytes(a.length - len(reply)), peer)
