/*
 * Draws the report's charts as SVG written straight into an Html page. Each chart function first
 * scans its data for the largest value, picks round ticks with NiceTicks and maps values to pixels
 * with LinearScale. It then creates a Picture, whose constructor opens the svg element and whose
 * destructor closes it, so every element must be written while that Picture lives. Elements go in
 * paint order (grid and axes, bars, line and dots, figures last), since later SVG elements are
 * drawn over earlier ones.
 */
#include "report/svg_chart.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The viewBox width every chart shares; each chart chooses its own height.
constexpr double kWidth = 760;

// A text no longer than most characters, cut with an ellipsis.
std::string Shortened(const std::string& text, size_t most) {
    size_t characters = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted. The cut falls
        // just before the start byte of character most+1: with most 3 on "abcdef", at index 3 the
        // count is 3, so "abc" plus the ellipsis is returned. A text of at most most characters
        // comes back whole.
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && characters++ == most) {
            return text.substr(0, at) + "\xE2\x80\xA6";
        }
    }
    return text;
}

// An SVG picture made element by element onto the page; texts are recorded texts, escaped.
class Picture {
public:
    // The title is written twice: as the svg's aria-label and as its first title child.
    Picture(Html& html, double height, const std::string& title) : html_(html) {
        html_.Add("<svg class=\"chart\" viewBox=\"0 0 ").At(kWidth).Add(" ").At(height);
        html_.Add("\" role=\"img\" aria-label=\"").Text(title).Add("\"><title>").Text(title);
        html_.Add("</title>");
    }
    // Closing in the destructor ties the svg's end to the Picture's scope; copies are deleted so
    // that no second close is written.
    ~Picture() { html_.Add("</svg>"); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // The element's name and class; its attributes follow.
    Html& Open(const char* element, const char* kind) {
        // The start tag is left open; the caller appends attributes and ends the tag.
        return html_.Add("<").Add(element).Add(" class=\"").Add(kind).Add("\"");
    }
    // A rectangle whose title is "what: figure".
    void Rect(double x, double y, double width, double height, const char* kind,
              const std::string& what, double figure) {
        Open("rect", kind).Add(" x=\"").At(x).Add("\" y=\"").At(y).Add("\" width=\"").At(width);
        // The title child gives each bar a hover text naming its figure.
        html_.Add("\" height=\"").At(height).Add("\"><title>").Text(what).Add(": ");
        html_.Figure(figure).Add("</title></rect>");
    }
    void Line(double x1, double y1, double x2, double y2, const char* kind) {
        Open("line", kind).Add(" x1=\"").At(x1).Add("\" y1=\"").At(y1).Add("\" x2=\"").At(x2);
        html_.Add("\" y2=\"").At(y2).Add("\"/>");
    }
    void Dot(double x, double y) {
        Open("circle", "dot").Add(" cx=\"").At(x).Add("\" cy=\"").At(y).Add("\" r=\"3\"/>");
    }
    void Path(const std::vector<std::pair<double, double>>& points) {
        // Without points no polyline is written at all, rather than one with empty points.
        if (points.empty()) {
            return;
        }
        Open("polyline", "line").Add(" points=\"");
        for (const auto& point : points) {
            html_.At(point.first).Add(",").At(point.second).Add(" ");
        }
        html_.Add("\"/>");
    }
    // anchor: start, middle or end; turned: read upwards. The text follows.
    Html& Text(double x, double y, const char* kind, const char* anchor = "middle",
               bool turned = false) {
        Open("text", kind).Add(" x=\"").At(x).Add("\" y=\"").At(y).Add("\" text-anchor=\"");
        html_.Add(anchor).Add("\"");
        if (turned) {
            // The rotation is about the text's own anchor, so the text turns in place.
            html_.Add(" transform=\"rotate(-90 ").At(x).Add(" ").At(y).Add(")\"");
        }
        // Returns the page with the start tag closed; the caller writes the content and the
        // closing tag.
        return html_.Add(">");
    }
    void Figure(double x, double y, double figure, const char* kind, const char* anchor = "middle",
                bool turned = false) {
        Text(x, y, kind, anchor, turned).Figure(figure).Add("</text>");
    }
    void Words(double x, double y, const std::string& words, const char* kind,
               const char* anchor = "middle") {
        Text(x, y, kind, anchor).Text(words).Add("</text>");
    }
    void Share(double x, double y, double share, const char* kind, const char* anchor) {
        // Shares are fractions, so 0.25 is written as 25 with the suffix.
        Text(x, y, kind, anchor).Figure(share * 100).Add("\xC2\xA0%</text>");
    }

private:
    Html& html_;
};

// A round step (1, 2 or 5 times a power of ten) of at least least.
double RoundStep(double least) {
    // power is the largest power of ten not above least, so least must be positive. The first of
    // 1, 2 and 5 times power that reaches least wins, with a tiny tolerance so that rounding in
    // least skips no step. For example, least 0.3 gives power 0.1 and step 0.5, and least 7 gives
    // power 1; 1, 2 and 5 fall short, so the step is 10.
    const double power = std::pow(10.0, std::floor(std::log10(least)));
    for (double step : {1.0, 2.0, 5.0}) {
        if (power * step >= least * (1 - 1e-9)) {
            return power * step;
        }
    }
    return power * 10;
}

// A point of the Pareto line: y is its row's top, share the running fraction, and x that fraction
// on the share scale.
struct Point {
    double x;
    double y;
    double share;
};

}  // namespace

double LinearScale::operator()(double value) const {
    // A domain of one point maps every value to rangeLow instead of dividing by zero.
    if (domainHigh == domainLow) {
        return rangeLow;
    }
    // The charts pass a range from bottom pixel to top pixel, so larger values sit higher. For
    // example, {0, 10, 254, 22} maps 5 to 254 + 5 × (22 − 254) / 10 = 138.
    return rangeLow + (value - domainLow) * (rangeHigh - rangeLow) / (domainHigh - domainLow);
}

std::vector<double> NiceTicks(double low, double high, int count, double leastStep) {
    // The negated test also catches NaN; an empty or reversed span is widened to one unit above
    // low.
    if (!(high > low)) {
        high = low + 1;
    }
    // A count below one counts as one, and the step is never below leastStep, so count axes with
    // leastStep 1 never get fractional ticks.
    const double step = std::max(RoundStep((high - low) / std::max(count, 1)), leastStep);
    std::vector<double> ticks;
    // Starts at the multiple of step at or below low and stops at the first tick reaching high, so
    // ticks.back() can end a scale. For example, low 0, high 23 and count 5 give step
    // RoundStep(4.6) = 5 and ticks 0, 5, …, 25.
    for (double tick = std::floor(low / step) * step;; tick += step) {
        // A tick within a billionth of a step of zero is written as exactly 0, so summed rounding
        // never prints a tiny nonzero tick.
        ticks.push_back(std::abs(tick) < step * 1e-9 ? 0 : tick);
        if (tick >= high - step * 1e-9) {
            return ticks;
        }
    }
}

void StackedBarsSvg(const StackedBarsChart& chart, const std::string& title, Html& html) {
    constexpr double kHeight = 300;
    constexpr double kLeft = 52;
    constexpr double kRight = 52;
    constexpr double kTop = 22;
    constexpr double kBase = kHeight - 46;
    constexpr double kPlot = kWidth - kLeft - kRight;
    // Starting at 1 gives an empty or all-zero chart a 0 to 1 axis.
    double most = 1;
    for (const StackedColumn& column : chart.columns) {
        double total = 0;
        for (double part : column.parts) {
            total += part;
        }
        most = std::max(most, total);
    }
    const std::vector<double> ticks = NiceTicks(0, most, 5, 1);
    // The count axis ends at the last round tick, so the top grid line is the plot's top.
    const LinearScale y{0, ticks.back(), kBase, kTop};
    const LinearScale share{0, 1, kBase, kTop};
    // At least one band, so a chart with no columns divides by one.
    const size_t count = std::max<size_t>(chart.columns.size(), 1);
    const double band = kPlot / static_cast<double>(count);
    // A bar fills 72% of its band, but never more than 48 pixels.
    const double barWidth = std::min(band * 0.72, 48.0);
    const size_t labelled = static_cast<size_t>(kPlot / 56);
    // labelled is how many 56-pixel labels fit across the plot (656 / 56 gives 11), and labelEvery
    // is the column count over that, rounded up. With 30 columns, (30 + 10) / 11 = 3, so every
    // third column is labelled.
    const size_t labelEvery = (count + labelled - 1) / labelled;
    Picture picture(html, kHeight, title);
    for (double tick : ticks) {
        picture.Line(kLeft, y(tick), kWidth - kRight, y(tick), "grid");
        picture.Figure(kLeft - 6, y(tick) + 4, tick, "axis", "end");
    }
    if (chart.shareLine) {
        for (double tick : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            picture.Share(kWidth - kRight + 6, share(tick) + 4, tick, "axis share", "start");
        }
    }
    std::vector<double> totals;
    for (size_t n = 0; n < chart.columns.size(); ++n) {
        const StackedColumn& column = chart.columns[n];
        const double left = kLeft + band * (static_cast<double>(n) + 0.5) - barWidth / 2;
        double total = 0;
        for (size_t part = 0; part < column.parts.size(); ++part) {
            const double value = column.parts[part];
            // Parts at or below zero draw nothing and do not raise the stack.
            if (value > 0) {
                // A fourth series and any beyond it reuse the s2 class.
                const char* const kinds[] = {"s0", "s1", "s2"};
                // The rectangle's y is the new top of the stack; its height is the pixel distance
                // from the old top.
                picture.Rect(left, y(total + value), barWidth, y(total) - y(total + value),
                             kinds[std::min<size_t>(part, 2)],
                             column.label + " " + chart.series[part], value);
                total += value;
            }
        }
        totals.push_back(total);
    }
    // The base line goes after the bars so that it covers their bottom edges.
    picture.Line(kLeft, y(0), kWidth - kRight, y(0), "base");
    std::vector<std::pair<double, double>> line;
    for (size_t n = 0; n < chart.columns.size(); ++n) {
        // A negative share has no point; the polyline joins the neighbouring points across it.
        if (chart.columns[n].share >= 0) {
            line.emplace_back(kLeft + band * (static_cast<double>(n) + 0.5),
                              share(chart.columns[n].share));
        }
    }
    picture.Path(line);
    for (const auto& at : line) {
        picture.Dot(at.first, at.second);
    }
    // Figures go over the bars and the line, so that the line never hides one.
    for (size_t n = 0; n < chart.columns.size(); ++n) {
        const StackedColumn& column = chart.columns[n];
        const double middle = kLeft + band * (static_cast<double>(n) + 0.5);
        double total = 0;
        for (double value : column.parts) {
            const double height = y(total) - y(total + value);
            // A figure goes inside a segment only when the segment is at least 14 pixels tall and
            // the bar at least 22 wide.
            if (value > 0 && height >= 14 && barWidth >= 22) {
                picture.Figure(middle, y(total + value) + height / 2 + 4, value, "in");
            }
            // Negative parts add nothing here, keeping the figure positions in step with the drawn
            // stack.
            total += std::max(value, 0.0);
        }
        // In narrow bands the total is turned to read upwards so that neighbouring totals do not
        // overlap.
        if (band >= 22) {
            picture.Figure(middle, y(totals[n]) - 4, totals[n], "fig");
        } else {
            picture.Figure(middle + 3, y(totals[n]) - 3, totals[n], "fig", "start", true);
        }
        if (n % labelEvery == 0) {
            picture.Words(middle, kBase + 16, column.label, "axis");
        }
        // The share figure sits right of the bar only when the band leaves 44 pixels beside it.
        if (column.share >= 0 && band - barWidth >= 44) {
            picture.Share(middle + barWidth / 2 + 4, share(column.share) + 4, column.share,
                          "fig share halo", "start");
        }
    }
}

void ParetoSvg(const std::vector<ParetoRow>& rows, const char* valueName, const std::string& title,
               Html& html) {
    constexpr double kRow = 24;
    constexpr double kTop = 26;
    constexpr double kLabelEnd = 286;
    constexpr double kBarStart = 296;
    constexpr double kBarEnd = 640;
    constexpr double kShareEnd = 756;
    double most = 0;
    double all = 0;
    for (const ParetoRow& row : rows) {
        most = std::max(most, row.value);
        all += row.value;
    }
    // The bar scale runs to at least 1, so rows of all zeros keep a usable scale.
    const LinearScale bar{0, std::max(most, 1.0), kBarStart, kBarEnd};
    const LinearScale share{0, 1, kBarStart, kBarEnd};
    // Each row takes 24 pixels; 24 more below the rows hold the share axis figures.
    const double bottom = kTop + kRow * static_cast<double>(rows.size());
    Picture picture(html, bottom + 24, title);
    for (double tick : {0.0, 0.5, 1.0}) {
        picture.Line(share(tick), kTop, share(tick), bottom + 4, "grid");
        picture.Share(share(tick), bottom + 16, tick, "axis share", "middle");
    }
    // A fixed caption right-aligned over the column of running shares.
    picture.Text(kShareEnd, kTop - 8, "axis share", "end").Add(u8"доля, итогом</text>");
    picture.Text(kBarStart, kTop - 8, "axis", "start").Add(valueName).Add("</text>");
    std::vector<Point> points;
    double sum = 0;
    for (size_t n = 0; n < rows.size(); ++n) {
        const double top = kTop + kRow * static_cast<double>(n);
        sum += rows[n].value;
        // The running share is the sum so far over the total: values 6, 3 and 1 give 0.6, 0.9 and
        // 1.0. With a total of zero every share is 0.
        points.push_back(Point{0, top, all > 0 ? sum / all : 0});
        points.back().x = share(points.back().share);
        picture.Rect(kBarStart, top + 4, bar(rows[n].value) - kBarStart, kRow - 8, "s1",
                     rows[n].label, rows[n].value);
    }
    std::vector<std::pair<double, double>> line;
    for (const Point& point : points) {
        // Each point sits at its row's vertical middle.
        line.emplace_back(point.x, point.y + kRow / 2);
    }
    picture.Path(line);
    for (const auto& at : line) {
        picture.Dot(at.first, at.second);
    }
    // Figures go over the bars and the line, so that the line never hides one.
    for (size_t n = 0; n < rows.size(); ++n) {
        const double baseline = points[n].y + 16;
        // The full label goes in the title as hover text, while the visible text is cut to 40
        // characters.
        picture.Text(kLabelEnd, baseline, "label", "end").Add("<title>").Text(rows[n].label);
        html.Add("</title>").Text(Shortened(rows[n].label, 40)).Add("</text>");
        picture.Figure(bar(rows[n].value) + 5, baseline, rows[n].value, "fig halo", "start");
        picture.Share(kShareEnd, baseline, points[n].share, "fig share", "end");
    }
}

void HistogramSvg(const Histogram& histogram, const std::string& title, Html& html) {
    constexpr double kLeft = 52;
    constexpr double kRight = 20;
    constexpr double kMarkerRow = 15;
    // The plot's top moves down 15 pixels per marker, giving each marker label its own row above
    // the bars.
    const double top = 22 + kMarkerRow * static_cast<double>(histogram.markers.size());
    const double height = top + 210;
    const double base = height - 40;
    const size_t bins = std::max<size_t>(histogram.counts.size(), 1);
    // high is the end of the last bin: low 0, binWidth 5 and 6 bins give 30.
    const double high = histogram.low + histogram.binWidth * static_cast<double>(bins);
    double most = 1;
    for (double count : histogram.counts) {
        most = std::max(most, count);
    }
    const std::vector<double> counts = NiceTicks(0, most, 4, 1);
    const LinearScale x{histogram.low, high, kLeft, kWidth - kRight};
    const LinearScale y{0, counts.back(), base, top};
    const double band = (kWidth - kLeft - kRight) / static_cast<double>(bins);
    Picture picture(html, height, title);
    for (double tick : counts) {
        picture.Line(kLeft, y(tick), kWidth - kRight, y(tick), "grid");
        picture.Figure(kLeft - 6, y(tick) + 4, tick, "axis", "end");
    }
    for (size_t n = 0; n < histogram.counts.size(); ++n) {
        const double from = histogram.low + histogram.binWidth * static_cast<double>(n);
        const double count = histogram.counts[n];
        if (count > 0) {
            // The last bin holds the slower ones too: from its start on.
            std::string range = FigureText(from, 1) + u8"–";
            range += n + 1 == histogram.counts.size() ? std::string(u8"…")
                                                      : FigureText(from + histogram.binWidth, 1);
            picture.Rect(x(from) + 1, y(count), band - 2, y(0) - y(count), "s0",
                         range + " " + histogram.unit, count);
            picture.Figure(x(from) + band / 2, y(count) - 4, count,
                           band >= 18 ? "fig" : "fig small");
        }
    }
    for (double tick : NiceTicks(histogram.low, high, 8)) {
        // NiceTicks may start below low and end above high; only ticks inside the drawn range get
        // a mark and a figure.
        if (tick >= histogram.low && tick <= high) {
            picture.Line(x(tick), y(0), x(tick), y(0) + 4, "base");
            picture.Text(x(tick), y(0) + 17, "axis")
                .Figure(tick, histogram.binWidth < 1 ? 1 : 0)
                .Add("</text>");
        }
    }
    picture.Text(kWidth - kRight, height - 6, "axis", "end").Add(histogram.unit).Add("</text>");
    picture.Line(kLeft, y(0), kWidth - kRight, y(0), "base");
    for (size_t n = 0; n < histogram.markers.size(); ++n) {
        const Marker& marker = histogram.markers[n];
        // A marker beyond either end is drawn at that end.
        const double at = x(std::clamp(marker.value, histogram.low, high));
        const double labelY = 14 + kMarkerRow * static_cast<double>(n);
        const char* const kinds[] = {"mark0", "mark1", "mark2"};
        // An out-of-range style is clamped to one of the three marker classes.
        picture.Line(at, labelY + 3, at, y(0), kinds[std::clamp(marker.style, 0, 2)]);
        // Markers in the right third put their label to the left of the line so that it stays
        // inside the picture.
        const bool leftward = at > kWidth * 0.66;
        picture.Words(at + (leftward ? -4 : 4), labelY, marker.label, "label",
                      leftward ? "end" : "start");
    }
}
