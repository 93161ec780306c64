"""Answers field and point questions about the engine's curves from the
plain reference arithmetic, one line per question read on standard input.
Numbers are hexadecimal ("0x1f"); a point is "x y", or "inf" for the point
at infinity; "none" means there is no answer.

    pmul u v              carry-less product
    pdivmod u f           quotient and remainder
    pinv u f              inverse modulo f (0 when there is none)
    fmul C u v            product in the field of curve C (u, v any degree)
    finv C u              inverse in the field of C
    trace C u             trace (0 or 1)
    halftrace C u         half-trace
    solve C x bit         y of the point with abscissa x and compression bit
    add C P Q             P + Q
    mul C k P             k P
    oncurve C P           1 or 0
    comb C d m            entry m of the comb table of spacing d
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "scripts", "generate"))
import ec_reference as ref  # noqa: E402

CURVES = ref.load_curves()


def num(text):
    return int(text, 16)


def point(tokens):
    if tokens[0] == "inf":
        return None, tokens[1:]
    return (num(tokens[0]), num(tokens[1])), tokens[2:]


def show_point(P):
    return "inf" if P is None else "%#x %#x" % P


def field_mul(curve, u, v):
    if curve.binary:
        return ref.pmod(ref.clmul(u, v), curve.f)
    return u * v % curve.p


def answer(words):
    op, args = words[0], words[1:]
    if op == "pmul":
        return "%#x" % ref.clmul(num(args[0]), num(args[1]))
    if op == "pdivmod":
        return "%#x %#x" % ref.pdivmod(num(args[0]), num(args[1]))
    if op == "pinv":
        return "%#x" % ref.pinv(num(args[0]), num(args[1]))
    curve, G, n, h = CURVES[args[0]]
    rest = args[1:]
    if op == "fmul":
        return "%#x" % field_mul(curve, num(rest[0]), num(rest[1]))
    if op == "finv":
        return "%#x" % (ref.pinv(num(rest[0]), curve.f) if curve.binary else pow(num(rest[0]), -1, curve.p))
    if op == "trace":
        return "%#x" % ref.trace(num(rest[0]), curve.f, curve.m)
    if op == "halftrace":
        return "%#x" % ref.half_trace(num(rest[0]), curve.f, curve.m)
    if op == "solve":
        y = curve.solve_y(num(rest[0]), int(rest[1]))
        return "none" if y is None else "%#x" % y
    if op == "add":
        P, rest = point(rest)
        Q, rest = point(rest)
        return show_point(curve.add(P, Q))
    if op == "mul":
        P, _ = point(rest[1:])
        return show_point(ref.multiply(curve, num(rest[0]), P))
    if op == "oncurve":
        P, _ = point(rest)
        return "1" if curve.on_curve(P) else "0"
    if op == "comb":
        return show_point(ref.comb_table(curve, G, int(rest[0]))[int(rest[1])])
    raise ValueError("unknown question: " + op)


def main():
    for line in sys.stdin:
        words = line.split()
        if words:
            print(answer(words))


if __name__ == "__main__":
    main()
