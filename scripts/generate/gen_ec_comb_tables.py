"""Writes the source of the fixed-base comb tables from the curve parameters.

    gen_ec_comb_tables.py <output .cpp>

Entry m of a table is the sum of 2^(d i) G over the bits i set in m, as x
then y in little-endian 32-bit words (zeros for the point at infinity).
Run by the build; the tests recompute the tables with the engine's own
arithmetic.
"""

import sys

import ec_reference

# name in the parameter file, table name, spacing d, words per coordinate
TABLES = [
    ("Sect163k1", "K163_CombTable", 21, 6),
    ("C2pnb163v1", "PNB163_CombTable", 21, 6),
    ("Secp160r1", "P160_CombTable", 20, 5),
]


def words(value, count):
    return [(value >> (32 * i)) & 0xFFFFFFFF for i in range(count)]


def main():
    curves = ec_reference.load_curves()
    out = [
        "// Generated at build time by scripts/generate/gen_ec_comb_tables.py from ECCurveParams.inc.",
        '#include "ECPoint.h"',
        "",
    ]
    for name, table_name, spacing, w in TABLES:
        curve, G, _, _ = curves[name]
        out.append("const uint32_t %s[EC_COMB_ENTRIES * %d] = {" % (table_name, 2 * w))
        for P in ec_reference.comb_table(curve, G, spacing):
            x, y = P if P is not None else (0, 0)
            out.append("    " + ", ".join("0x%08x" % v for v in words(x, w) + words(y, w)) + ",")
        out.append("};")
        out.append("")
    with open(sys.argv[1], "w") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    main()
