#!/usr/bin/python3
"""Reads a payload of tag-length-value items on stdin and prints one line per
item: class, tag and the value in hex. Written apart from the library, to
check its encoding."""
import struct
import sys

data = sys.stdin.buffer.read()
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
