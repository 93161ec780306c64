#!/usr/bin/python3
"""pyasn1 as the oracle of the key-blob codec tests.

Reads one request per line and prints one answer line for each:
  encode-int V     the DER of INTEGER V (V signed hex, "-0x.." or "0x.."),
                   from Python's own minimal two's complement (pyasn1 0.4
                   writes -2^(8k-1) with a superfluous FF octet)
  ints DER         every INTEGER inside the DER element (hex), depth first,
                   as signed hex separated by blanks
  octets DER       the content of an OCTET STRING element, as hex
  bits DER         a BIT STRING element as "<unused bits> <data hex>"
"""
import sys

from pyasn1.codec.ber import decoder as ber_decoder
from pyasn1.type import univ


def text(v):
    return ("-0x%x" % -v) if v < 0 else ("0x%x" % v)


def length_octets(n):
    if n < 128:
        return bytes([n])
    size = (n.bit_length() + 7) // 8
    return bytes([0x80 | size]) + n.to_bytes(size, "big")


def integers(value):
    if isinstance(value, univ.Integer):
        return [int(value)]
    out = []
    if isinstance(value, (univ.SequenceOf, univ.SetOf, univ.Sequence, univ.Set)):
        for component in value:
            if not isinstance(value, (univ.SequenceOf, univ.SetOf)):
                component = value[component]
            out += integers(component)
    return out


for line in sys.stdin:
    f = line.split()
    if not f:
        continue
    if f[0] == "encode-int":
        v = int(f[1], 16)
        content = v.to_bytes((v + (v < 0)).bit_length() // 8 + 1, "big", signed=True)
        print((bytes([2]) + length_octets(len(content)) + content).hex())
        continue
    value, rest = ber_decoder.decode(bytes.fromhex(f[1]))
    if rest:
        sys.exit("trailing bytes")
    if f[0] == "ints":
        print(" ".join(text(v) for v in integers(value)))
    elif f[0] == "octets":
        print(bytes(value).hex())
    elif f[0] == "bits":
        unused = (8 - len(value) % 8) % 8
        size = (len(value) + 7) // 8
        data = (value.asInteger() << unused).to_bytes(size, "big") if size else b""
        print(unused, data.hex())
    else:
        sys.exit("unknown request " + f[0])
