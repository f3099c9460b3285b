#include "report/svg_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "report/html_text.h"

namespace {

constexpr double kWidth = 760;
// The page's figures: a narrow no-break space between thousands, as Russian writes them.
constexpr char kThousands[] = "\xE2\x80\xAF";

// A coordinate, to a tenth.
std::string At(double value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f", value);
    std::string number = text;
    if (number.size() > 2 && number.compare(number.size() - 2, 2, ".0") == 0) {
        number.resize(number.size() - 2);
    }
    return number == "-0" ? "0" : number;
}

// A text no longer than most characters, cut with an ellipsis.
std::string Shortened(const std::string& text, size_t most) {
    size_t characters = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && characters++ == most) {
            return text.substr(0, at) + "\xE2\x80\xA6";
        }
    }
    return text;
}

// An SVG picture made element by element; texts are recorded texts, escaped here.
class Picture {
public:
    void Rect(double x, double y, double width, double height, const char* kind,
              const std::string& title) {
        svg_ += "<rect class=\"" + std::string(kind) + "\" x=\"" + At(x) + "\" y=\"" + At(y) +
                "\" width=\"" + At(width) + "\" height=\"" + At(height) + "\"><title>" +
                HtmlText(title) + "</title></rect>";
    }
    void Line(double x1, double y1, double x2, double y2, const char* kind) {
        svg_ += "<line class=\"" + std::string(kind) + "\" x1=\"" + At(x1) + "\" y1=\"" + At(y1) +
                "\" x2=\"" + At(x2) + "\" y2=\"" + At(y2) + "\"/>";
    }
    void Dot(double x, double y, const char* kind) {
        svg_ += "<circle class=\"" + std::string(kind) + "\" cx=\"" + At(x) + "\" cy=\"" + At(y) +
                "\" r=\"3\"/>";
    }
    void Path(const std::vector<std::pair<double, double>>& points, const char* kind) {
        if (points.empty()) {
            return;
        }
        svg_ += "<polyline class=\"" + std::string(kind) + "\" points=\"";
        for (const auto& point : points) {
            svg_ += At(point.first) + "," + At(point.second) + " ";
        }
        svg_.back() = '"';
        svg_ += "/>";
    }
    // anchor: start, middle or end; turned: read upwards.
    void Text(double x, double y, const std::string& text, const char* kind,
              const char* anchor = "middle", bool turned = false) {
        svg_ += "<text class=\"" + std::string(kind) + "\" x=\"" + At(x) + "\" y=\"" + At(y) +
                "\" text-anchor=\"" + anchor + "\"";
        if (turned) {
            svg_ += " transform=\"rotate(-90 " + At(x) + " " + At(y) + ")\"";
        }
        svg_ += ">" + HtmlText(text) + "</text>";
    }
    void Titled(double x, double y, const std::string& text, const std::string& title,
                const char* kind, const char* anchor) {
        svg_ += "<text class=\"" + std::string(kind) + "\" x=\"" + At(x) + "\" y=\"" + At(y) +
                "\" text-anchor=\"" + anchor + "\"><title>" + HtmlText(title) + "</title>" +
                HtmlText(text) + "</text>";
    }

    void Add(const Picture& above) { svg_ += above.svg_; }

    std::string Svg(double height, const std::string& title) const {
        return "<svg class=\"chart\" viewBox=\"0 0 " + At(kWidth) + " " + At(height) +
               "\" role=\"img\" aria-label=\"" + HtmlText(title) + "\"><title>" + HtmlText(title) +
               "</title>" + svg_ + "</svg>";
    }

private:
    std::string svg_;
};

// A round step (1, 2 or 5 times a power of ten) of at least least.
double RoundStep(double least) {
    const double power = std::pow(10.0, std::floor(std::log10(least)));
    for (double step : {1.0, 2.0, 5.0}) {
        if (power * step >= least * (1 - 1e-9)) {
            return power * step;
        }
    }
    return power * 10;
}

std::string Percent(double share) {
    return FigureText(share * 100) + "\xC2\xA0%";
}

}  // namespace

double LinearScale::operator()(double value) const {
    if (domainHigh == domainLow) {
        return rangeLow;
    }
    return rangeLow + (value - domainLow) * (rangeHigh - rangeLow) / (domainHigh - domainLow);
}

std::vector<double> NiceTicks(double low, double high, int count, double leastStep) {
    if (!(high > low)) {
        high = low + 1;
    }
    const double step = std::max(RoundStep((high - low) / std::max(count, 1)), leastStep);
    std::vector<double> ticks;
    for (double tick = std::floor(low / step) * step;; tick += step) {
        ticks.push_back(std::abs(tick) < step * 1e-9 ? 0 : tick);
        if (tick >= high - step * 1e-9) {
            return ticks;
        }
    }
}

std::string FigureText(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.*f", decimals, value);
    std::string number = text;
    // A value that rounds to nothing has no sign.
    if (number.front() == '-' && number.find_first_not_of("-0.") == std::string::npos) {
        number.erase(0, 1);
    }
    const size_t sign = number.front() == '-' ? 1 : 0;
    const size_t point = number.find('.');
    const size_t end = point == std::string::npos ? number.size() : point;
    if (point != std::string::npos) {
        number[point] = ',';
    }
    const std::string whole = number.substr(sign, end - sign);
    std::string grouped;
    for (size_t n = 0; n < whole.size(); ++n) {
        if (whole.size() > 4 && n > 0 && (whole.size() - n) % 3 == 0) {
            grouped += kThousands;
        }
        grouped += whole[n];
    }
    return number.substr(0, sign) + grouped + number.substr(end);
}

std::string StackedBarsSvg(const StackedBarsChart& chart, const std::string& title) {
    constexpr double kHeight = 300;
    constexpr double kLeft = 52;
    constexpr double kRight = 52;
    constexpr double kTop = 22;
    constexpr double kBottom = 46;
    Picture picture;
    double most = 1;
    for (const StackedColumn& column : chart.columns) {
        double total = 0;
        for (double part : column.parts) {
            total += part;
        }
        most = std::max(most, total);
    }
    const std::vector<double> ticks = NiceTicks(0, most, 5, 1);
    const LinearScale y{0, ticks.back(), kHeight - kBottom, kTop};
    const LinearScale share{0, 1, kHeight - kBottom, kTop};
    for (double tick : ticks) {
        picture.Line(kLeft, y(tick), kWidth - kRight, y(tick), "grid");
        picture.Text(kLeft - 6, y(tick) + 4, FigureText(tick), "axis", "end");
    }
    if (!chart.shareName.empty()) {
        for (double tick : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            picture.Text(kWidth - kRight + 6, share(tick) + 4, Percent(tick), "axis share",
                         "start");
        }
    }
    const size_t count = std::max<size_t>(chart.columns.size(), 1);
    const double band = (kWidth - kLeft - kRight) / static_cast<double>(count);
    const double barWidth = std::min(band * 0.72, 48.0);
    const size_t labelEvery = (count + static_cast<size_t>((kWidth - kLeft - kRight) / 56) - 1) /
                              static_cast<size_t>((kWidth - kLeft - kRight) / 56);
    std::vector<std::pair<double, double>> line;
    // Figures go over the bars and the line, so that the line never hides one.
    Picture figures;
    for (size_t n = 0; n < chart.columns.size(); ++n) {
        const StackedColumn& column = chart.columns[n];
        const double middle = kLeft + band * (static_cast<double>(n) + 0.5);
        const double left = middle - barWidth / 2;
        double total = 0;
        for (size_t part = 0; part < column.parts.size(); ++part) {
            const double value = column.parts[part];
            if (value <= 0) {
                continue;
            }
            const double top = y(total + value);
            const double height = y(total) - top;
            const std::string kind = "s" + std::to_string(part);
            picture.Rect(left, top, barWidth, height, kind.c_str(),
                         column.label + ": " + chart.series[part] + " " + FigureText(value));
            if (height >= 14 && barWidth >= 22) {
                figures.Text(middle, top + height / 2 + 4, FigureText(value), "in");
            }
            total += value;
        }
        if (band >= 22) {
            picture.Text(middle, y(total) - 4, FigureText(total), "fig");
        } else {
            picture.Text(middle + 3, y(total) - 3, FigureText(total), "fig", "start", true);
        }
        if (n % labelEvery == 0) {
            picture.Text(middle, kHeight - kBottom + 16, column.label, "axis");
        }
        if (column.share >= 0) {
            line.emplace_back(middle, share(column.share));
        }
    }
    picture.Line(kLeft, y(0), kWidth - kRight, y(0), "base");
    picture.Path(line, "line");
    for (size_t n = 0, point = 0; n < chart.columns.size(); ++n) {
        if (chart.columns[n].share < 0) {
            continue;
        }
        const auto& at = line[point++];
        picture.Dot(at.first, at.second, "dot");
        if (band - barWidth >= 44) {
            figures.Text(at.first + barWidth / 2 + 4, at.second + 4,
                         Percent(chart.columns[n].share), "fig share halo", "start");
        }
    }
    picture.Add(figures);
    return picture.Svg(kHeight, title);
}

std::string ParetoSvg(const std::vector<ParetoRow>& rows, const std::string& valueName,
                      const std::string& title) {
    constexpr double kRow = 24;
    constexpr double kTop = 26;
    constexpr double kLabelEnd = 286;
    constexpr double kBarStart = 296;
    constexpr double kBarEnd = 640;
    constexpr double kShareEnd = 756;
    Picture picture;
    double most = 0;
    double all = 0;
    for (const ParetoRow& row : rows) {
        most = std::max(most, row.value);
        all += row.value;
    }
    const LinearScale bar{0, std::max(most, 1.0), kBarStart, kBarEnd};
    const LinearScale share{0, 1, kBarStart, kBarEnd};
    const double bottom = kTop + kRow * static_cast<double>(rows.size());
    for (double tick : {0.0, 0.5, 1.0}) {
        picture.Line(share(tick), kTop, share(tick), bottom + 4, "grid");
        picture.Text(share(tick), bottom + 16, Percent(tick), "axis share");
    }
    picture.Text(kShareEnd, kTop - 8, u8"доля, итогом", "axis share", "end");
    picture.Text(kBarStart, kTop - 8, valueName, "axis", "start");
    std::vector<std::pair<double, double>> line;
    // Figures go over the bars and the line, so that the line never hides one.
    Picture figures;
    double sum = 0;
    for (size_t n = 0; n < rows.size(); ++n) {
        const ParetoRow& row = rows[n];
        const double top = kTop + kRow * static_cast<double>(n);
        sum += row.value;
        const double running = all > 0 ? sum / all : 0;
        figures.Titled(kLabelEnd, top + 16, Shortened(row.label, 40), row.label, "label", "end");
        picture.Rect(kBarStart, top + 4, bar(row.value) - kBarStart, kRow - 8, "s1",
                     row.label + ": " + FigureText(row.value));
        figures.Text(bar(row.value) + 5, top + 16, FigureText(row.value), "fig halo", "start");
        figures.Text(kShareEnd, top + 16, Percent(running), "fig share", "end");
        line.emplace_back(share(running), top + kRow / 2);
    }
    picture.Path(line, "line");
    for (const auto& at : line) {
        picture.Dot(at.first, at.second, "dot");
    }
    picture.Add(figures);
    return picture.Svg(bottom + 24, title);
}

std::string HistogramSvg(const Histogram& histogram, const std::string& title) {
    constexpr double kLeft = 52;
    constexpr double kRight = 20;
    constexpr double kBottom = 40;
    constexpr double kMarkerRow = 15;
    const double top = 22 + kMarkerRow * static_cast<double>(histogram.markers.size());
    const double height = top + 170 + kBottom;
    Picture picture;
    const size_t bins = std::max<size_t>(histogram.counts.size(), 1);
    const double high = histogram.low + histogram.binWidth * static_cast<double>(bins);
    double most = 1;
    for (double count : histogram.counts) {
        most = std::max(most, count);
    }
    const std::vector<double> counts = NiceTicks(0, most, 4, 1);
    const LinearScale x{histogram.low, high, kLeft, kWidth - kRight};
    const LinearScale y{0, counts.back(), height - kBottom, top};
    for (double tick : counts) {
        picture.Line(kLeft, y(tick), kWidth - kRight, y(tick), "grid");
        picture.Text(kLeft - 6, y(tick) + 4, FigureText(tick), "axis", "end");
    }
    const double band = (kWidth - kLeft - kRight) / static_cast<double>(bins);
    for (size_t n = 0; n < histogram.counts.size(); ++n) {
        const double from = histogram.low + histogram.binWidth * static_cast<double>(n);
        const double count = histogram.counts[n];
        const std::string range =
            FigureText(from, 1) + u8"–" +
            (n + 1 == histogram.counts.size() ? std::string(u8"…")
                                              : FigureText(from + histogram.binWidth, 1)) +
            " " + histogram.unit;
        if (count > 0) {
            picture.Rect(x(from) + 1, y(count), band - 2, y(0) - y(count), "s0",
                         range + ": " + FigureText(count));
            picture.Text(x(from) + band / 2, y(count) - 4, FigureText(count),
                         band >= 18 ? "fig" : "fig small");
        }
    }
    const std::vector<double> ticks = NiceTicks(histogram.low, high, 8);
    for (double tick : ticks) {
        if (tick >= histogram.low && tick <= high) {
            picture.Line(x(tick), y(0), x(tick), y(0) + 4, "base");
            picture.Text(x(tick), y(0) + 17, FigureText(tick, histogram.binWidth < 1 ? 1 : 0),
                         "axis");
        }
    }
    picture.Text(kWidth - kRight, height - 6, histogram.unit, "axis", "end");
    picture.Line(kLeft, y(0), kWidth - kRight, y(0), "base");
    for (size_t n = 0; n < histogram.markers.size(); ++n) {
        const Marker& marker = histogram.markers[n];
        const double at = x(std::clamp(marker.value, histogram.low, high));
        const double labelY = 14 + kMarkerRow * static_cast<double>(n);
        const std::string kind = "mark" + std::to_string(marker.style);
        picture.Line(at, labelY + 3, at, y(0), kind.c_str());
        const bool leftward = at > kWidth * 0.66;
        picture.Text(at + (leftward ? -4 : 4), labelY, marker.label, "label",
                     leftward ? "end" : "start");
    }
    return picture.Svg(height, title);
}
