#!/usr/bin/env bash
# repairveld --report --html in a real browser: the records of two benches (a port behind a bad
# cable, a port with too few runs, a bench that fails alike on every port) made into a page;
# the suspects exactly those the rule calls for; headless chromium renders the page at 1280 and
# 800 pixels wide (pictures kept in PICTURES for a person to look at), prints it to PDF, and
# its DOM holds the charts, the sections in their order and the suspect's words; the data the
# page carries is the --json text byte for byte; nothing on the page asks for anything outside
# it. Skipped (exit status 77) only where chromium is not installed.
# Usage: report_page_e2e.sh REPAIRVELD PICTURES
set -uo pipefail

repairveld=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
pictures=$(realpath -m "$2")
here=$(cd "$(dirname "$0")" && pwd)

if ! command -v chromium >/dev/null; then
    echo "SKIP: chromium is not installed (scripts/setup.sh installs it)"
    exit 77
fi

work=$(mktemp -d /tmp/repairveld-page.XXXXXX)
profile=$(mktemp -d /tmp/repairveld-chromium.XXXXXX)
trap 'rm -rf "$work" "$profile"' EXIT
mkdir -p "$pictures"

. "$here/e2e_checks.sh"

python3 "$here/report/two_benches.py" "$work"
cd "$work"

# chromium ARGS...: headless, with nothing that reaches for the network on its own.
browse() {
    timeout 90 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
        --disable-background-networking --disable-component-update --disable-sync \
        --user-data-dir="$profile" "$@" 2>>"$work/chromium.log"
}

status=0
"$repairveld" --report bench-a.jsonl bench-b.jsonl --html page.html >text.txt 2>err.txt ||
    status=$?
check "page: exit status 0" [ "$status" -eq 0 ]
check "page: nothing on standard error" [ ! -s err.txt ]
check "page: the summary printed as well" grep -q "^Read 2 files, 1100 lines: 1100 runs$" text.txt
"$repairveld" --report bench-a.jsonl bench-b.jsonl --json >report.json
check "page: under a megabyte" [ "$(stat -c %s page.html)" -lt 1000000 ]

check "suspects: exactly those the rule calls for" python3 - report.json <<'PY'
import json, sys
suspects = json.load(open(sys.argv[1], encoding="utf-8"))["suspects"]
def named(s):
    if s.get("fails_alike"):
        return ("bench fails alike", s["host"], s["image"])
    if "port" in s:
        return ("port", s["host"], s["port"], s["adapter"])
    return ("image", s["host"], s["image"])
expected = [
    ("port", "bench-a", "COM7", "1a86:7523 A7"),           # behind a bad cable
    ("bench fails alike", "bench-b", "fw-new.bin"),         # every port alike, the new image
    ("image", "bench-b", "fw-new.bin"),
]                                                           # COM9: 6 runs, too few to tell
assert [named(s) for s in suspects] == expected, [named(s) for s in suspects]
port = suspects[0]
assert (port["runs"], port["failed"], port["rest_runs"], port["rest_failed"]) == (30, 21, 870, 32)
assert port["p_value"] < 0.001 and port["stops"] == [{"prompts_seen": 1, "runs": 21}], port
PY
check "suspects: in the text, after the ports" python3 - text.txt <<'PY'
import sys
text = open(sys.argv[1], encoding="utf-8").read()
ports, suspects = text.index("By port and adapter"), text.index("Suspects (exact test")
assert ports < suspects < text.index("Where the runs not repaired stopped"), text
assert "bench-a: COM7 (1a86:7523 A7): 21 неудача из 30" in text, text
PY

check "data: the --json text, byte for byte" python3 - page.html report.json <<'PY'
import sys
page = open(sys.argv[1], encoding="utf-8").read()
opening = '<script type="application/json" id="report-data">'
start = page.index(opening) + len(opening)
embedded = page[start:page.index("</script>", start)]
exact = embedded.replace("<\\/", "</").replace("<\\u0021--", "<!--")
assert exact + "\n" == open(sys.argv[2], encoding="utf-8").read()
PY

check "self-contained: no reference that would leave the page" python3 - page.html <<'PY'
import html.parser, re, sys
page = open(sys.argv[1], encoding="utf-8").read()
for reference in ("http", "//", "url(", "@import", "src=", "srcset"):
    assert reference not in page.lower(), reference
class Tags(html.parser.HTMLParser):
    def handle_starttag(self, tag, attributes):
        assert tag not in ("link", "img", "iframe", "object", "embed", "base", "audio",
                           "video", "source", "track", "frame", "form"), tag
        for name, value in attributes:
            if name in ("href", "xlink:href", "action", "poster", "data"):
                assert (value or "").startswith("#"), (tag, name, value)
            assert not (name == "http-equiv" and (value or "").lower() == "refresh"), tag
        if tag == "script":
            assert ("type", "application/json") in attributes, attributes
Tags().feed(page)
assert re.search(r'<html lang="ru">', page) and '<meta charset="utf-8">' in page
PY

# The page as a person sees it, at two widths; the pictures stay for a person to look at.
for width in 1280 800; do
    rm -f "$pictures/page-$width.png"
    browse --hide-scrollbars --window-size="$width,6000" \
        --screenshot="$pictures/page-$width.png" "file://$work/page.html"
    check "screenshot at $width px: taken" test -s "$pictures/page-$width.png"
    check "screenshot at $width px: $width wide, drawn in colour" python3 - \
        "$pictures/page-$width.png" "$width" <<'PY'
import struct, subprocess, sys
path, width = sys.argv[1], int(sys.argv[2])
data = open(path, "rb").read()
assert struct.unpack(">I", data[16:20])[0] == width
colours = int(subprocess.run(["convert", path, "-format", "%k", "info:"],
                             capture_output=True, text=True, check=True).stdout)
assert colours > 200, colours
PY
done

rm -f "$pictures/page.pdf"
browse --no-pdf-header-footer --print-to-pdf="$pictures/page.pdf" "file://$work/page.html"
check "print: a PDF of several A4 pages" python3 - "$pictures/page.pdf" <<'PY'
import re, sys
pdf = open(sys.argv[1], "rb").read()
assert pdf.startswith(b"%PDF")
pages = len(re.findall(rb"/Type\s*/Page\b", pdf))
boxes = set(re.findall(rb"/MediaBox\s*\[\s*0 0 ([\d.]+) ([\d.]+)\s*\]", pdf))
assert pages >= 2, pages
assert all(abs(float(w) - 595.92) < 2 and abs(float(h) - 842.88) < 2 for w, h in boxes), boxes
PY

browse --dump-dom "file://$work/page.html" >dom.html
check "DOM: the sections in their order, the charts and the suspect's words" python3 - dom.html <<'PY'
import re, sys
dom = open(sys.argv[1], encoding="utf-8").read()
order = [dom.index('id="%s"' % section)
         for section in ("time", "stops", "times", "places", "suspects", "damaged")]
assert order == sorted(order), order
assert len(re.findall(r'<svg class="chart"', dom)) >= 5
assert dom.count("<rect") > 20
assert "COM7 (1a86:7523 A7): 21 неудача из 30, на остальных портах стенда 32 из 870; " \
       "21 из 21 — до первого ответа платы" in dom
assert "Стенд bench-b: на всех портах неудачи одинаково часто" in dom
assert "предел линии" in dom and "выход годных" in dom
PY

checks_end "report page end to end"
