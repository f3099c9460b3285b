/*
 * Provides kPageStyle, the style sheet that RecordsPage writes inline into the page's head, so the
 * page needs no file beside it. Its class names are what ties it to the markup the section writers
 * produce, such as total ok, key s1, cell suspect or damaged. The s0 to s2 classes set a fill for
 * SVG shapes and a background for legend keys, so a key matches a stack whenever both use the same
 * index.
 */
#include "report/page_style.h"

// Colours are CSS variables in :root, so one change recolours tiles, legend keys and chart marks
// together. Each .total tile takes its left border from the kind class that Total adds, and a tile
// with no kind keeps --none. For print, colours are forced to print, and figures, blocks, cells,
// tiles, list items and table rows avoid being split across pages. Below 820px wide, the padding
// and the tiles' figures shrink so the totals row still wraps neatly.
const char kPageStyle[] = R"(
:root { --ok: #009E73; --bad: #D55E00; --unfinished: #E69F00; --none: #999999;
  --accent: #0072B2; --p95: #CC79A7; --ink: #1a1a1a; --muted: #555555; --rule: #d0d0d0; }
* { box-sizing: border-box; }
body { font-family: "Segoe UI", "DejaVu Sans", Arial, sans-serif; color: var(--ink);
  margin: 0 auto; max-width: 1100px; padding: 16px 24px; line-height: 1.4; }
h1 { font-size: 1.6em; margin: 0.2em 0; }
h2 { font-size: 1.25em; margin: 1.4em 0 0.4em; border-bottom: 2px solid var(--rule); }
h3 { font-size: 1.05em; margin: 1em 0 0.3em; }
h4 { font-size: 1em; margin: 0.8em 0 0.3em; }
p { margin: 0.3em 0; }
.muted, small { color: var(--muted); }
.totals { display: flex; flex-wrap: wrap; gap: 12px; margin: 14px 0; }
.total { border: 1px solid var(--rule); border-left: 8px solid var(--none); padding: 8px 14px;
  min-width: 9em; }
.total b { display: block; font-size: 2.2em; line-height: 1.1; }
.total.ok { border-left-color: var(--ok); }
.total.bad { border-left-color: var(--bad); }
.total.unfinished { border-left-color: var(--unfinished); }
.total.yield { border-left-color: var(--accent); }
figure { margin: 8px 0 16px; }
svg.chart { width: 100%; height: auto; display: block; font-size: 12px; }
svg text { fill: var(--ink); }
.legend { list-style: none; padding: 0; margin: 4px 0; display: flex; flex-wrap: wrap;
  gap: 6px 18px; font-size: 0.9em; }
.key { display: inline-block; width: 14px; height: 14px; vertical-align: -2px;
  margin-right: 5px; border: 1px solid #00000033; }
.key.line { height: 3px; vertical-align: 3px; border: 0; background: var(--accent); }
.key.mark1 { height: 0; width: 18px; vertical-align: 3px; border: 0;
  border-top: 2px dashed #000000; }
.key.mark0 { height: 3px; width: 18px; vertical-align: 3px; border: 0; background: var(--accent); }
.key.mark2 { height: 3px; width: 18px; vertical-align: 3px; border: 0; background: var(--p95); }
.s0 { fill: var(--ok); } .key.s0 { background: var(--ok); }
.s1 { fill: var(--bad); } .key.s1 { background: var(--bad); }
.s2 { fill: var(--unfinished); } .key.s2 { background: var(--unfinished); }
.axis { fill: var(--muted); font-size: 11px; }
.label, .fig { font-size: 11px; }
.fig.small { font-size: 8px; }
.in { font-size: 11px; font-weight: bold; paint-order: stroke; stroke: #ffffff;
  stroke-width: 3px; text-anchor: middle; }
svg .share { fill: var(--accent); }
.halo { paint-order: stroke; stroke: #ffffff; stroke-width: 3px; }
.grid { stroke: #e8e8e8; }
.base { stroke: #888888; }
.line { fill: none; stroke: var(--accent); stroke-width: 2; }
.dot { fill: var(--accent); }
.mark0 { stroke: var(--accent); stroke-width: 2; }
.mark1 { stroke: #000000; stroke-width: 1.5; stroke-dasharray: 5 3; }
.mark2 { stroke: var(--p95); stroke-width: 2; }
.cells { display: grid; grid-template-columns: repeat(auto-fill, minmax(150px, 1fr));
  gap: 8px; }
.cell { border: 1px solid var(--rule); padding: 6px 8px; }
.cell b { display: block; overflow-wrap: anywhere; }
.warn { color: var(--bad); font-weight: bold; }
.cell.suspect { border: 3px solid var(--bad); }
.meter { display: block; height: 8px; background: #eeeeee; margin-top: 4px; }
.meter span { display: block; height: 100%; background: var(--ok); }
table.figures { border-collapse: collapse; font-size: 0.9em; margin: 4px 0; }
table.figures th, table.figures td { padding: 2px 8px; text-align: right;
  border-bottom: 1px solid #eeeeee; }
table.figures th:first-child, table.figures td:first-child { text-align: left; }
.suspects li { margin: 6px 0; }
.damaged { font-family: Consolas, "DejaVu Sans Mono", monospace; font-size: 0.9em; }
footer { margin-top: 2em; border-top: 1px solid var(--rule); color: var(--muted);
  font-size: 0.85em; }
@page { size: A4; margin: 12mm; }
@media print {
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  body { max-width: none; padding: 0; font-size: 10pt; }
  h2, h3, h4 { break-after: avoid; page-break-after: avoid; }
  figure, .block, .cell, .total, .suspects li, table.figures tr, .image {
    break-inside: avoid; page-break-inside: avoid; }
}
@media (max-width: 820px) {
  body { padding: 8px 10px; }
  .total { min-width: 7em; padding: 6px 10px; }
  .total b { font-size: 1.6em; }
}
)";
