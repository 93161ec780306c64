#!/usr/bin/env python3
"""A loopback validation server that is slow on purpose, for the deadline
tests of the validation client. It listens on 127.0.0.1, prints its port on a
line of its own, and then does what the mode says:

  trickle <ms> <n>   reads one request frame, sends the 4-byte length of an
                     n-byte answer at once and then the answer one byte at a
                     time, <ms> apart
  slowread <ms>      takes the request one byte at a time, <ms> apart, with
                     its receive buffer kept small
  backlog            never accepts, and fills its accept queue first, so that
                     a new connection is never answered

It ends after 60 seconds or when it is terminated.
"""
import socket
import struct
import sys
import time


def read_exactly(conn, n):
    data = b''
    while len(data) < n:
        piece = conn.recv(n - len(data))
        if not piece:
            return None
        data += piece
    return data


def main():
    mode, args = sys.argv[1], [int(a) for a in sys.argv[2:]]
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    if mode == 'slowread':
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    listener.bind(('127.0.0.1', 0))
    listener.listen(0 if mode == 'backlog' else 4)
    port = listener.getsockname()[1]
    fillers = []
    if mode == 'backlog':
        # With a backlog of 0 the queue holds one connection; the others
        # wait for an answer to their SYN that never comes.
        for _ in range(3):
            filler = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            filler.setblocking(False)
            filler.connect_ex(('127.0.0.1', port))
            fillers.append(filler)
        time.sleep(0.2)
    print(port, flush=True)

    if mode == 'backlog':
        time.sleep(60)
        return
    listener.settimeout(60)
    conn, _ = listener.accept()
    if mode == 'trickle':
        pause, count = args[0] / 1000.0, args[1]
        header = read_exactly(conn, 4)
        if header is None or read_exactly(conn, struct.unpack('>I', header)[0]) is None:
            return
        conn.sendall(struct.pack('>I', count))
        for _ in range(count):
            time.sleep(pause)
            try:
                conn.sendall(b'\x00')
            except OSError:
                return  # the client gave up
    elif mode == 'slowread':
        pause = args[0] / 1000.0
        end = time.time() + 60
        while time.time() < end:
            time.sleep(pause)
            try:
                if not conn.recv(1):
                    return
            except OSError:
                return


if __name__ == '__main__':
    main()
