#!/usr/bin/env python3
"""Writes the records of two benches over three days, as a bench's records files hold them:
on bench-a one port (COM7) sits behind a bad cable, its runs failing before the board first
answers, and one port (COM9) has too few runs to tell; on bench-b every port fails alike with
a new image and seldom with the old one. The figures are those of the suspects' own tests.
   two_benches.py FOLDER   writes FOLDER/bench-a.jsonl and FOLDER/bench-b.jsonl"""
import json
import random
import sys

folder = sys.argv[1]
random.seed(22)
IMAGES = {
    "fw.bin": "1111111111111111111111111111111111111111111111111111111111111111",
    "fw-new.bin": "2222222222222222222222222222222222222222222222222222222222222222",
}
SEGMENTS = [2500, 1033755, 12345]
STAGES = ["first_loader"] * 4 + ["main_image"] + ["fill"] * 3 + ["done"] * 2
# host, port, adapter (vendor, product, serial, socket), runs, failed, prompts seen, image
PLACES = [
    ("bench-a", "COM3", ("0403", "6001", "FT01", "1-1.1"), 216, 7, 4, "fw.bin"),
    ("bench-a", "COM4", ("0403", "6001", "FT02", "1-1.2"), 216, 7, 6, "fw.bin"),
    ("bench-a", "COM5", ("0403", "6001", "FT03", "1-1.3"), 216, 7, 4, "fw.bin"),
    ("bench-a", "COM6", ("0403", "6001", "FT04", "1-1.4"), 216, 6, 2, "fw.bin"),
    ("bench-a", "COM7", ("1a86", "7523", "A7", "1-1.5"), 30, 21, 1, "fw.bin"),
    ("bench-a", "COM9", ("1a86", "7523", None, "1-2"), 6, 5, 1, "fw.bin"),
]
for number, port in enumerate(["COM3", "COM4", "COM5", "COM6"]):
    adapter = ("0403", "6001", "FB0" + port[3], "2-1.%d" % (number + 1))
    PLACES.append(("bench-b", port, adapter, 30, 24, 4, "fw-new.bin"))
    PLACES.append(("bench-b", port, adapter, 20, 2, 6, "fw.bin"))


def utc(second):
    day, second = divmod(second, 86400)
    return "2026-12-%02dT%02d:%02d:%02d.000Z" % (14 + day, second // 3600, second // 60 % 60,
                                                 second % 60)


runs = {"bench-a": [], "bench-b": []}
for host, port, (vendor, product, serial, socket), count, failed, prompts, image in PLACES:
    for n in range(count):
        fails = n < failed
        # A repair takes the line's 91.1 s and what the adapter and the board add.
        duration = round(random.uniform(1, 30), 3) if fails else \
            round(91.2 + random.expovariate(1 / 1.3), 3)
        identity = {"name": port, "kind": "usb", "vendor_id": vendor, "product_id": product,
                    "location": socket}
        if serial:
            identity["serial_number"] = serial
        runs[host].append({
            "format": 1, "tool_version": "1.0.0.1", "slot": int(port[3]),
            "duration_seconds": duration, "host": host,
            "port": {"name": port, "identity": identity},
            "image": {"path": "C:\\images\\" + image, "size": sum(SEGMENTS) + 24,
                      "sha256": IMAGES[image], "segments": SEGMENTS},
            "outcome": "failed" if fails else "repaired",
            "failure": ("Timeout error" if prompts != 6 else "Error BootID receive = 'BOOT 2.1'")
            if fails else None,
            "adapter_gone": False,
            "bytes_sent": 0 if fails else sum(SEGMENTS),
            "stage": STAGES[prompts] if fails else "done",
            "prompts_seen": prompts if fails else 9,
            "log": [],
        })
for host, records in runs.items():
    random.shuffle(records)
    with open("%s/%s.jsonl" % (folder, host), "w", encoding="utf-8") as out:
        for n, record in enumerate(records):
            start = n * 3 * 86400 // len(records) + 6 * 3600
            record["start"] = utc(start)
            record["end"] = utc(start + int(record["duration_seconds"]))
            ordered = {"format": 1, "tool_version": "1.0.0.1", "slot": record.pop("slot"),
                       "start": record.pop("start"), "end": record.pop("end")}
            ordered.update((key, value) for key, value in record.items()
                           if key not in ("format", "tool_version"))
            out.write(json.dumps(ordered, ensure_ascii=False) + "\n")
