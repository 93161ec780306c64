#!/usr/bin/env python3
"""Writes a one-page PDF whose AcroForm holds a document time-stamp
(/SubFilter /ETSI.RFC3161), with the token made by `openssl ts` over the
bytes its /ByteRange covers.

  stamp_pdf.py <out.pdf> <tsa config> <tsa section> [--gap N] [--no-stamp]

--gap N     leaves N more bytes before /Contents out of the byte range
--no-stamp  writes the same page without a signature field
Also writes <out.pdf>.covered (the covered bytes) and <out.pdf>.token (DER).
"""
import argparse
import subprocess
import sys
import tempfile

CONTENTS_ROOM = 8192  # bytes reserved for the token


def build(stamp, text=b"Issued document"):
    page_stream = b"BT /F1 18 Tf 20 100 Td (" + text + b") Tj ET"
    objs = []
    fields = b" /AcroForm << /Fields [4 0 R] /SigFlags 3 >>" if stamp else b""
    annots = b" /Annots [4 0 R]" if stamp else b""
    objs.append(b"<< /Type /Catalog /Pages 2 0 R" + fields + b" >>")
    objs.append(b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>")
    objs.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 6 0 R"
                b" /Resources << /Font << /F1 7 0 R >> >>" + annots + b" >>")
    objs.append(b"<< /Type /Annot /Subtype /Widget /FT /Sig /T (Stamp1) /Rect [0 0 0 0] /F 132 /P 3 0 R"
                + (b" /V 5 0 R" if stamp else b"") + b" >>")
    objs.append(b"<< /Type /DocTimeStamp /Filter /Adobe.PPKLite /SubFilter /ETSI.RFC3161"
                b" /ByteRange [0 0000000000 0000000000 0000000000] /Contents <"
                + b"0" * (2 * CONTENTS_ROOM) + b"> >>")
    objs.append(b"<< /Length %d >>\nstream\n" % len(page_stream) + page_stream + b"\nendstream")
    objs.append(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for i, body in enumerate(objs, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("config")
    ap.add_argument("section")
    ap.add_argument("--gap", type=int, default=0)
    ap.add_argument("--no-stamp", action="store_true")
    args = ap.parse_args()
    pdf = build(not args.no_stamp)
    if args.no_stamp:
        open(args.out, "wb").write(pdf)
        return 0
    start = pdf.index(b"/Contents <") + len(b"/Contents ")
    end = pdf.index(b">", start) + 1
    gap_start = start - args.gap
    ranges = b"[0 %010d %010d %010d]" % (gap_start, end, len(pdf) - end)
    at = pdf.index(b"[0 0000000000 0000000000 0000000000]")
    pdf[at:at + len(ranges)] = ranges
    covered = bytes(pdf[:gap_start] + pdf[end:])
    with tempfile.TemporaryDirectory() as tmp:
        data = tmp + "/covered"
        open(data, "wb").write(covered)
        subprocess.run(["openssl", "ts", "-query", "-data", data, "-sha256", "-cert", "-no_nonce",
                        "-out", tmp + "/q.tsq"], check=True, stderr=subprocess.DEVNULL)
        subprocess.run(["openssl", "ts", "-reply", "-config", args.config, "-section", args.section,
                        "-queryfile", tmp + "/q.tsq", "-token_out", "-out", tmp + "/token"],
                       check=True, stderr=subprocess.DEVNULL)
        token = open(tmp + "/token", "rb").read()
    if len(token) > CONTENTS_ROOM:
        sys.exit("token larger than the room for it")
    hexed = token.hex().upper().encode()
    pdf[start + 1:start + 1 + len(hexed)] = hexed
    open(args.out, "wb").write(pdf)
    open(args.out + ".covered", "wb").write(covered)
    open(args.out + ".token", "wb").write(token)
    return 0


if __name__ == "__main__":
    sys.exit(main())
