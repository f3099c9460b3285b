// Charts drawn as inline SVG for the report's page, readable with scripts off and on paper:
// one linear scale with its nice ticks, and three kinds over it: vertical bars stacked from
// series with a share line on a second axis (runs over time), horizontal bars with their
// running share (where failures stop), and a histogram with marked values (repair times).
// Every bar carries its figure and every series its word, so colour is never the only
// carrier; the colours are those of a palette that reads for colour-blind eyes (report.css
// classes s0..s3, defined by the page).
#pragma once

#include <string>
#include <vector>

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
// A figure as the page writes it: Russian decimal comma, no trailing zeros, thin spaces
// between thousands.
std::string FigureText(double value, int decimals = 0);

struct StackedColumn {
    std::string label;
    std::vector<double> parts;  // one per series, from the bottom
    // The line's value on the second axis (0 to 1), negative for none.
    double share = -1;
};

struct StackedBarsChart {
    std::vector<std::string> series;  // words of the legend, bottom first
    std::string shareName;            // the line's word
    std::vector<StackedColumn> columns;
};
std::string StackedBarsSvg(const StackedBarsChart& chart, const std::string& title);

struct ParetoRow {
    std::string label;
    double value = 0;
};
// Rows as given (the caller orders them); each with its figure, and the running share of all
// drawn as a line across the rows.
std::string ParetoSvg(const std::vector<ParetoRow>& rows, const std::string& valueName,
                      const std::string& title);

struct Marker {
    double value = 0;
    std::string label;
    int style = 0;  // 0 solid, 1 dashed
};
struct Histogram {
    double low = 0;
    double binWidth = 1;
    std::vector<double> counts;
    std::vector<Marker> markers;
    std::string unit;
};
std::string HistogramSvg(const Histogram& histogram, const std::string& title);
