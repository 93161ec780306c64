#!/usr/bin/env python3
"""SHA-1 and SHA-256 throughput of trustline_hash_des_benchmark beside
`openssl speed -evp <digest> -bytes 8192`, run in turns so that both sides of
each ratio see the same load. Each side runs TRIES times for SECONDS, in
alternation, and the best of its runs counts, which filters out the moments
when other work on the machine took its processor. The ratios compare:

  with the SHA extensions:  our extension code  / OpenSSL's defaults
  without them:             our portable code   / OpenSSL with its SHA
                            instructions masked (OPENSSL_ia32cap=:~0x20000000)

Usage: compare_sha_speed.py <path to trustline_hash_des_benchmark> [rounds]
"""
import json
import os
import re
import subprocess
import sys

SECONDS = 1
TRIES = 5
MASKED = {"OPENSSL_ia32cap": ":~0x20000000"}


def openssl(digest, extra_env):
    env = dict(os.environ, **extra_env)
    out = subprocess.run(
        ["openssl", "speed", "-evp", digest, "-bytes", "8192", "-seconds", str(SECONDS)],
        env=env, capture_output=True, text=True, check=True).stdout
    # The last line reads "<digest>  <thousands of bytes per second>k".
    value = re.search(r"([\d.]+)k\s*$", out.strip().splitlines()[-1])
    return float(value.group(1)) * 1000


def ours(benchmark, name):
    out = subprocess.run(
        [benchmark, "--benchmark_filter=^%s$" % re.escape(name),
         "--benchmark_min_time=%d" % SECONDS, "--benchmark_format=json"],
        capture_output=True, text=True, check=True).stdout
    runs = json.loads(out)["benchmarks"]
    if not runs or runs[0].get("error_occurred"):
        sys.exit("%s did not run: %s" % (name, runs[0].get("error_message") if runs else "no result"))
    return runs[0]["bytes_per_second"]


def main():
    benchmark = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    pairs = [
        ("SHA-1 extensions", "SHA1/8KiB/extensions", "sha1", {}),
        ("SHA-1 portable", "SHA1/8KiB/portable", "sha1", MASKED),
        ("SHA-256 extensions", "SHA256/8KiB/extensions", "sha256", {}),
        ("SHA-256 portable", "SHA256/8KiB/portable", "sha256", MASKED),
    ]
    ratios = {label: [] for label, *_ in pairs}
    for r in range(rounds):
        load = os.getloadavg()[0]
        for label, name, digest, env in pairs:
            theirs = mine = 0
            for _ in range(TRIES):
                theirs = max(theirs, openssl(digest, env))
                mine = max(mine, ours(benchmark, name))
            ratios[label].append(mine / theirs)
            print("round %d (load %.1f) %-19s ours %7.1f MB/s  openssl %7.1f MB/s  ratio %.2f"
                  % (r + 1, load, label, mine / 1e6, theirs / 1e6, mine / theirs), flush=True)
    for label, values in ratios.items():
        print("%-19s %.2f-%.2f of OpenSSL" % (label, min(values), max(values)))


if __name__ == "__main__":
    main()
