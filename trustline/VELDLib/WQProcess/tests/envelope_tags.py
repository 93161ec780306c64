#!/usr/bin/env python3
"""Test-side tools over an EnvelopedData inside a ContentInfo, read as
plain DER elements (no schema of ours):

  envelope_tags.py rfc-form <in> <out>
      rewrites every kari and kekri RecipientInfo and every originatorKey
      from the wrapped form our records write (a constructed context tag
      around the whole SEQUENCE) into RFC 5652's (the tag in place of the
      SEQUENCE tag), then checks the result against pyasn1_modules' RFC 5652
      schema, so that openssl reads it.
  envelope_tags.py kekri-keys <in>
      prints the encryptedKey of every kekri, in hex, one a line.
"""
import sys

from pyasn1.codec.der import decoder
from pyasn1_modules import rfc5652


def element(buf, i):
    """(tag, content start, end) of the element at i; one-octet tags only."""
    tag = buf[i]
    n = buf[i + 1]
    j = i + 2
    if n & 0x80:
        count = n & 0x7F
        n = int.from_bytes(buf[j:j + count], "big")
        j += count
    if j + n > len(buf):
        raise ValueError("element runs past its container")
    return tag, j, j + n


def children(content):
    out, i = [], 0
    while i < len(content):
        tag, start, end = element(content, i)
        out.append((tag, content[start:end]))
        i = end
    return out


def encode(tag, content):
    n = len(content)
    if n < 0x80:
        length = bytes([n])
    else:
        octets = n.to_bytes((n.bit_length() + 7) // 8, "big")
        length = bytes([0x80 | len(octets)]) + octets
    return bytes([tag]) + length + content


def join(items):
    return b"".join(encode(t, c) for t, c in items)


def unwrapped(content):
    """The content of a wrapped alternative: its one SEQUENCE's content."""
    inner = children(content)
    if len(inner) == 1 and inner[0][0] == 0x30:
        return inner[0][1]
    return content


def envelope(der):
    (tag, content), = children(der)
    assert tag == 0x30
    oid, explicit = children(content)
    (etag, env), = children(explicit[1])
    return oid, explicit[0], env


def recipients(env):
    parts = children(env)
    index = next(i for i, (t, _) in enumerate(parts) if t == 0x31)
    return parts, index


def rfc_form(der):
    oid, explicit_tag, env = envelope(der)
    parts, index = recipients(env)
    infos = []
    for tag, content in children(parts[index][1]):
        if tag in (0xA1, 0xA2):
            content = unwrapped(content)
        if tag == 0xA1:
            fields = children(content)
            originator = fields[1]
            inner = children(originator[1])
            if inner and inner[0][0] == 0xA1:
                inner[0] = (0xA1, unwrapped(inner[0][1]))
            fields[1] = (originator[0], join(inner))
            content = join(fields)
        infos.append((tag, content))
    parts[index] = (0x31, join(infos))
    env_der = encode(0x30, join(parts))
    out = encode(0x30, encode(oid[0], oid[1]) + encode(explicit_tag, env_der))
    info, rest = decoder.decode(out, asn1Spec=rfc5652.ContentInfo())
    assert not rest
    decoder.decode(info["content"], asn1Spec=rfc5652.EnvelopedData())
    return out


def kekri_keys(der):
    _, _, env = envelope(der)
    parts, index = recipients(env)
    for tag, content in children(parts[index][1]):
        if tag == 0xA2:
            yield children(unwrapped(content))[-1][1].hex()


def main():
    mode = sys.argv[1]
    data = open(sys.argv[2], "rb").read()
    if mode == "rfc-form":
        open(sys.argv[3], "wb").write(rfc_form(data))
    elif mode == "kekri-keys":
        for key in kekri_keys(data):
            print(key)
    else:
        sys.exit("unknown mode " + mode)


if __name__ == "__main__":
    main()
