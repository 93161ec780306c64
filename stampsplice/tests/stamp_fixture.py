#!/usr/bin/python3
"""Cuts and reshapes CMS signatures for the splice tests.

Byte-exact work (taking the SignedData out of its ContentInfo, removing the
content of a BER signature, long-form lengths) and reading BER go through a
small BER walker here (pyasn1 0.4 misreads indefinite lengths inside an open
type); everything that must come out as DER goes through pyasn1's encoder.

  stamp_fixture.py bare IN OUT            the SignedData inside a ContentInfo, as is
  stamp_fixture.py signature IN OUT       the first signer's signature value
  stamp_fixture.py detach IN OUT          drop eContent (BER kept as it is)
  stamp_fixture.py longlen IN OUT         certificates field with a 4-octet length
  stamp_fixture.py attrs IN OUT SIGNER SPEC...
        DER ContentInfo with these unsigned attributes added to signer SIGNER;
        SPEC is OID=FILE[,FILE...] (the files' bytes as values), OID=@N (an
        OCTET STRING of N bytes 0x5A) or OID=- (no value at all)
  stamp_fixture.py probe IN WRAPPED       one line per unsigned attribute value:
        "<signer> <oid> <value hex>", or "<signer> <oid> -" for an empty set
  stamp_fixture.py -                      the commands above, one per line on
        standard input, each output followed by a line "--" (one start of
        Python for many files)
"""
import shlex
import sys

from pyasn1.codec.der import decoder as der_decoder
from pyasn1.codec.der import encoder as der_encoder
from pyasn1.type import univ
from pyasn1_modules import rfc5652

class Tlv:
    """One BER element: where it starts, its header size and its children."""

    def __init__(self, data, start):
        self.data, self.start = data, start
        pos = start
        ident = data[pos]
        pos += 1
        if ident & 0x1F == 0x1F:
            while data[pos] & 0x80:
                pos += 1
            pos += 1
        self.ident = data[start:pos]
        self.constructed = bool(ident & 0x20)
        first = data[pos]
        pos += 1
        self.indefinite = first == 0x80
        length = None
        if not self.indefinite:
            if first & 0x80:
                n = first & 0x7F
                length = int.from_bytes(data[pos:pos + n], 'big')
                pos += n
            else:
                length = first
        self.header = pos - start
        self.children = []
        if self.indefinite:
            while data[pos:pos + 2] != b'\0\0':
                child = Tlv(data, pos)
                self.children.append(child)
                pos = child.end
            self.end = pos + 2
        else:
            self.end = pos + length
            if self.constructed:
                while pos < self.end:
                    child = Tlv(data, pos)
                    self.children.append(child)
                    pos = child.end
        if self.end > len(data):
            raise ValueError('element runs past the data')

    def raw(self):
        return self.data[self.start:self.end]


def der_length(n):
    if n < 0x80:
        return bytes([n])
    octets = n.to_bytes((n.bit_length() + 7) // 8, 'big')
    return bytes([0x80 | len(octets)]) + octets


def rebuild(tlv, replace):
    """The element with `replace` (element -> bytes or None to drop) applied
    below it; definite lengths are recomputed, indefinite ones stay."""
    if tlv in replace:
        return replace[tlv]
    if not tlv.constructed or not any(_contains(tlv, r) for r in replace):
        return tlv.raw()
    body = b''.join(b for b in (rebuild(c, replace) for c in tlv.children) if b is not None)
    if tlv.indefinite:
        return tlv.ident + b'\x80' + body + b'\0\0'
    return tlv.ident + der_length(len(body)) + body


def _contains(tlv, target):
    return tlv is target or any(_contains(c, target) for c in tlv.children)


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def write(path, data):
    with open(path, 'wb') as f:
        f.write(data)


def signed_data_tlv(ci):
    return ci.children[1].children[0]


def cmd_bare(src, dst):
    data = read(src)
    write(dst, signed_data_tlv(Tlv(data, 0)).raw())


def octets(tlv):
    """The value of an OCTET STRING, put together if BER cut it in chunks."""
    if not tlv.constructed:
        return tlv.data[tlv.start + tlv.header:tlv.end]
    return b''.join(octets(c) for c in tlv.children)


def signer_infos(data, wrapped=True):
    top = Tlv(data, 0)
    if top.end != len(data):
        raise ValueError('trailing bytes')
    return (signed_data_tlv(top) if wrapped else top).children[-1].children


def cmd_signature(src, dst):
    first = signer_infos(read(src))[0]
    write(dst, octets(next(c for c in first.children if c.ident in (b'\x04', b'\x24'))))


def cmd_detach(src, dst):
    data = read(src)
    ci = Tlv(data, 0)
    encap = signed_data_tlv(ci).children[2]
    write(dst, rebuild(ci, {encap.children[1]: None}))


def cmd_longlen(src, dst):
    data = read(src)
    ci = Tlv(data, 0)
    certs = signed_data_tlv(ci).children[3]
    assert certs.ident == b'\xa0' and not certs.indefinite
    body = data[certs.start + certs.header:certs.end]
    write(dst, rebuild(ci, {certs: certs.ident + b'\x84' + len(body).to_bytes(4, 'big') + body}))


def attribute(spec):
    oid, value = spec.split('=', 1)
    attr = rfc5652.Attribute()
    attr['attrType'] = univ.ObjectIdentifier(oid)
    values = attr['attrValues']
    if value == '-':
        values.clear()
    elif value.startswith('@'):
        values.append(univ.Any(der_encoder.encode(univ.OctetString(b'\x5a' * int(value[1:])))))
    else:
        for path in value.split(','):
            values.append(univ.Any(read(path)))
    return attr


def cmd_attrs(src, dst, signer, *specs):
    ci, _ = der_decoder.decode(read(src), asn1Spec=rfc5652.ContentInfo())
    sd, _ = der_decoder.decode(ci['content'], asn1Spec=rfc5652.SignedData())
    attrs = sd['signerInfos'][int(signer)]['unsignedAttrs']
    for spec in specs:
        attrs.append(attribute(spec))
    ci['content'] = univ.Any(der_encoder.encode(sd))
    write(dst, der_encoder.encode(ci))


def cmd_probe(src, wrapped):
    for index, si in enumerate(signer_infos(read(src), wrapped == '1')):
        if si.children[-1].ident != b'\xa1':
            continue
        for attr in si.children[-1].children:
            oid, _ = der_decoder.decode(attr.children[0].raw(), asn1Spec=univ.ObjectIdentifier())
            values = attr.children[1].children
            if not values:
                print(index, oid, '-')
            for value in values:
                print(index, oid, value.raw().hex())


COMMANDS = {'bare': cmd_bare, 'signature': cmd_signature, 'detach': cmd_detach,
            'longlen': cmd_longlen, 'attrs': cmd_attrs, 'probe': cmd_probe}

def run(args):
    COMMANDS[args[0]](*args[1:])


if __name__ == '__main__':
    if sys.argv[1:] == ['-']:
        for line in sys.stdin:
            if line.strip():
                run(shlex.split(line))
                print('--', flush=True)
    else:
        run(sys.argv[1:])
