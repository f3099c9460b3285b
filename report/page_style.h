// The report page's style sheet, inline in the page: a palette that reads for colour-blind
// eyes (bluish green for repaired, vermillion for failed, orange for not finished, blue for
// shares), charts that scale with the window, and print styles for A4 that keep each chart,
// cell and list item on one page.
#pragma once

extern const char kPageStyle[];
