#!/usr/bin/env python3
"""Prints what the first signer of CMS signed data (DER file) says, as the
openssl command line reads it (`openssl cms -cmsout -print`), one
"name=value" per line: version, serial (lower-case hex), signature
(lower-case hex) and time, the signing time worded as the control words it in
the local time of $TZ (Python datetime)."""
import os
import re
import subprocess
import sys
from datetime import datetime, timezone
from zoneinfo import ZoneInfo

WEEKDAYS = ["월요일", "화요일", "수요일", "목요일", "금요일", "토요일", "일요일"]

text = subprocess.run(["openssl", "cms", "-cmsout", "-print", "-inform", "DER", "-in", sys.argv[1]],
                      check=True, capture_output=True, text=True).stdout
signer = text[text.index("signerInfos:"):]
print("version=" + re.search(r"version: (\d+)", signer).group(1))
serial = int(re.search(r"serialNumber: (\d+)", signer).group(1))
print("serial=" + serial.to_bytes((serial.bit_length() + 8) // 8, "big", signed=True).hex())
dump = signer[signer.rindex("signature:"):]
hex_bytes = []
for line in dump.splitlines()[1:]:
    m = re.match(r"\s+[0-9a-f]{4} - (.{47})", line)
    if not m:
        break
    hex_bytes += re.findall(r"[0-9a-f]{2}", m.group(1))
print("signature=" + "".join(hex_bytes))
m = re.search(r"UTCTIME:(\w+ +\d+ \d\d:\d\d:\d\d \d{4}) GMT", signer)
if m:
    t = datetime.strptime(re.sub(" +", " ", m.group(1)), "%b %d %H:%M:%S %Y").replace(tzinfo=timezone.utc)
    t = t.astimezone(ZoneInfo(os.environ.get("TZ", "UTC")))
    half, hour = ("오전", t.hour) if t.hour < 12 else ("오후", t.hour - 12)
    print(f"time={t.year}년 {t.month}월 {t.day}일 {WEEKDAYS[t.weekday()]} {half} {hour}:{t.minute:02d}:{t.second:02d}")
