#!/usr/bin/python3
"""Reads a payload of tag-length-value items on stdin and prints one line per
item: class, tag and the value in hex. Written apart from the library, to
check its encoding.

With --blobs the input is a list of payloads, each with a 4-byte big-endian
length in front; the items of each are followed by a line "-"."""
import struct
import sys


def items(data):
    pos = 0
    while pos < len(data):
        if len(data) - pos < 6:
            sys.exit("truncated header at %d" % pos)
        cls, tag, length = struct.unpack(">BBI", data[pos:pos + 6])
        value = data[pos + 6:pos + 6 + length]
        if len(value) != length:
            sys.exit("truncated value at %d" % pos)
        print(cls, tag, value.hex())
        pos += 6 + length


data = sys.stdin.buffer.read()
if sys.argv[1:] == ["--blobs"]:
    pos = 0
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        if len(data) - pos - 4 < length:
            sys.exit("truncated blob at %d" % pos)
        items(data[pos + 4:pos + 4 + length])
        print("-")
        pos += 4 + length
else:
    items(data)
