#!/usr/bin/env python3
"""Writes a DER CRL again with its outer signatureAlgorithm changed:
sha256WithRSAEncryption and sha1WithRSAEncryption swapped (the last arc,
11 <-> 5). The TBSCertList, its signature field and the signature value stay
as they were, so the two algorithm fields of the CRL differ.

    change_crl_algorithm.py <CRL in (DER)> <CRL out (DER)>
"""
import sys

crl = bytearray(open(sys.argv[1], "rb").read())


def content(at):
    """Start and length of the content of the element at `at`."""
    first = crl[at + 1]
    if first < 0x80:
        return at + 2, first
    count = first & 0x7F
    return at + 2 + count, int.from_bytes(crl[at + 2:at + 2 + count], "big")


body, _ = content(0)
tbs, tbs_length = content(body)
algorithm, _ = content(tbs + tbs_length)
oid, oid_length = content(algorithm)
last = oid + oid_length - 1
crl[last] = {0x0B: 0x05, 0x05: 0x0B}[crl[last]]
open(sys.argv[2], "wb").write(crl)
