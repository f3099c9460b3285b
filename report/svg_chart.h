// Charts drawn as inline SVG for the report's page, readable with scripts off and on paper:
// one linear scale with its round ticks, and three kinds over it: vertical bars stacked from
// series with a share line on a second axis (runs over time), horizontal bars with their
// running share (where failures stop), and a histogram with marked values (repair times).
// Every bar carries its figure and every series its word, so colour is never the only
// carrier; the colours are the page's style classes s0 to s2 and mark0 to mark2, of a palette
// that reads for colour-blind eyes.
#pragma once

#include <string>
#include <vector>

#include "report/html_text.h"

// Maps a domain onto a range, linearly.
struct LinearScale {
    double domainLow = 0;
    double domainHigh = 1;
    double rangeLow = 0;
    double rangeHigh = 1;

    double operator()(double value) const;
};

// About count round values (1, 2 or 5 times a power of ten apart, at least leastStep) from
// low to at least high.
std::vector<double> NiceTicks(double low, double high, int count, double leastStep = 0);

struct StackedColumn {
    std::string label;
    std::vector<double> parts;  // one per series, from the bottom
    // The line's value on the second axis (0 to 1), negative for none.
    double share = -1;
};

struct StackedBarsChart {
    std::vector<std::string> series;  // words of the legend, bottom first
    bool shareLine = false;           // the columns' shares drawn as a line
    std::vector<StackedColumn> columns;
};
void StackedBarsSvg(const StackedBarsChart& chart, const std::string& title, Html& html);

struct ParetoRow {
    std::string label;
    double value = 0;
};
// Rows as given (the caller orders them); each with its figure, and the running share of all
// drawn as a line across the rows.
void ParetoSvg(const std::vector<ParetoRow>& rows, const char* valueName, const std::string& title,
               Html& html);

struct Marker {
    double value = 0;
    std::string label;
    int style = 0;  // the class markN: 0 solid, 1 dashed, 2 solid of another colour
};
struct Histogram {
    double low = 0;
    double binWidth = 1;
    std::vector<double> counts;
    std::vector<Marker> markers;
    const char* unit = "";
};
void HistogramSvg(const Histogram& histogram, const std::string& title, Html& html);
