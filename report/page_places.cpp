// The page's sections of images and places: repair times beside the line's floor, a bench's
// ports and adapters as cells, and the suspects among them.
#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "observe/duration_text.h"
#include "report/line_floor.h"
#include "report/page_sections.h"
#include "report/page_words.h"
#include "report/suspects.h"
#include "report/svg_chart.h"

namespace {

// Opens a section with its id and heading; each section function below ends it with Close, on its
// early returns too.
void Open(Html& html, const char* id, const char* title) {
    html.Add("<section id=\"").Add(id).Add("\"><h2>").Add(title).Add("</h2>");
}

void Close(Html& html) {
    html.Add("</section>\n");
}

// 92.4 as "92,4 с", and a time of a minute or more in minutes too: "92,4 с (1:32)".
void Seconds(Html& html, double seconds) {
    html.Figure(seconds, 1).Add(u8"\u00a0с");
    if (seconds >= 60) {
        html.Add(" (").Add(Duration(seconds)).Add(")");
    }
}

// Notes how many were left out, only when all exceeds shown: with a cap of 25 and 40 items it
// gives the figures 25 and 40 around what; with 25 items or fewer it writes nothing.
void Shown(Html& html, size_t shown, size_t all, const char* what) {
    if (all > shown) {
        html.Add(u8"<p class=\"muted\">Показаны ").Figure(static_cast<double>(shown));
        html.Add(what).Add(u8" из ").Figure(static_cast<double>(all)).Add(".</p>");
    }
}

// One image's block: the figures from FiguresOf over its repair times, the line's floor, and a
// histogram with three markers.
void Image(Html& html, const std::string& sha256, const RepairTimes& times) {
    // This is -1 when the records do not name the segments' sizes, which takes the else branch
    // below.
    const double floor = LineFloorSeconds(times.segmentBytes);
    const TimeFigures figures = FiguresOf(times.seconds, floor);
    const std::string name = times.fileName.empty() ? u8"(образ без имени)" : times.fileName;
    // The record's name and the hash's first 12 characters go through Text, since both come from
    // the records.
    html.Add("<div class=\"image\"><h3>").Text(name).Add(" <small>").Text(sha256.substr(0, 12));
    html.Add(u8"…</small></h3><p>");
    html.Add(
        Counted(static_cast<int64_t>(times.seconds.size()), u8"ремонт", u8"ремонта", u8"ремонтов"));
    html.Add(u8". Медиана ");
    Seconds(html, figures.median);
    html.Add(u8", 95-й процентиль ");
    Seconds(html, figures.percentile95);
    html.Add(u8"; быстрейший ");
    Seconds(html, figures.fastest);
    html.Add(u8", самый долгий ");
    Seconds(html, figures.slowest);
    html.Add(".</p><p>");
    Histogram histogram;
    histogram.low = figures.histogram.low;
    histogram.binWidth = figures.histogram.binWidth;
    histogram.unit = u8"с";
    for (int64_t count : figures.histogram.counts) {
        histogram.counts.push_back(static_cast<double>(count));
    }
    // A known floor is at least the fixed pause of 0.1 s, so the division below never divides by
    // zero. For example, a median of 92.4 s over a floor of 80 s reads 15,5 %.
    if (floor >= 0) {
        // The last numbers, 1 here and 0 and 2 below, are those of the legend's keys mark1, mark0
        // and mark2 in RepairTimesSection; they change together.
        histogram.markers.push_back(Marker{floor, u8"предел линии " + FigureText(floor, 1), 1});
        html.Add(u8"Предел линии: ");
        Seconds(html, floor);
        html.Add(u8" (байты обмена при 115200 бод, 8N1, и его пауза); медиана выше предела на ");
        html.Figure((figures.median / floor - 1) * 100, 1).Add(u8"\u00a0%.");
    } else {
        html.Add(u8"Предел линии неизвестен: записи не называют размеры сегментов образа.");
    }
    histogram.markers.push_back(
        Marker{figures.median, u8"медиана " + FigureText(figures.median, 1), 0});
    histogram.markers.push_back(Marker{
        figures.percentile95, u8"95-й процентиль " + FigureText(figures.percentile95, 1), 2});
    html.Add(u8" Последний столбец включает и более долгие ремонты.</p><figure>");
    HistogramSvg(histogram, u8"Время ремонта образом " + name, html);
    html.Add("</figure></div>");
}

// What the cells of a bench tell of one port or one adapter.
struct Place {
    // These are sums over every row of the bench for this port or adapter.
    OutcomeCounts counts;
    std::vector<std::string> others;  // the adapters of a port, the ports of an adapter
    // Set from summary.suspects after all rows are counted.
    bool suspect = false;
};

// One bench's cells; each map is ordered by key and so is drawn in key order.
struct BenchPlaces {
    std::map<std::string, Place> ports;
    std::map<std::string, Place> adapters;
    std::string alike;  // the words of a bench failing alike on every port
};

// Adds one row's counts and notes the row's other side once; an empty name is not listed.
void Note(Place& place, const OutcomeCounts& counts, const std::string& other) {
    place.counts.runs += counts.runs;
    place.counts.repaired += counts.repaired;
    place.counts.failed += counts.failed;
    place.counts.notStarted += counts.notStarted;
    place.counts.notFinished += counts.notFinished;
    if (!other.empty() &&
        std::find(place.others.begin(), place.others.end(), other) == place.others.end()) {
        place.others.push_back(other);
    }
}

void Cells(Html& html, const std::map<std::string, Place>& places, const char* othersWord) {
    html.Add("<div class=\"cells\">");
    size_t drawn = 0;
    for (const auto& place : places) {
        // The test runs before drawing, so at most kDrawnPlaces cells are drawn, the first ones in
        // key order.
        if (drawn++ == kDrawnPlaces) {
            break;
        }
        const OutcomeCounts& counts = place.second.counts;
        const double yield = counts.Yield();
        char width[16];
        // The bar's width is written with a point, as CSS reads it, and not with the page's
        // decimal comma; a negative yield gives an empty bar.
        std::snprintf(width, sizeof(width), "%.1f", yield < 0 ? 0 : yield * 100);
        html.Add(place.second.suspect ? "<div class=\"cell suspect\"><b>"
                                      : "<div class=\"cell\"><b>");
        html.Text(place.first).Add("</b>");
        html.Add(place.second.suspect ? u8"<span class=\"warn\">подозрение</span><br>" : "");
        html.Add(Counted(counts.runs, u8"запуск", u8"запуска", u8"запусков")).Add(", ");
        html.Add(Counted(counts.failed, u8"неудача", u8"неудачи", u8"неудач"));
        html.Add(u8"<br>выход годных ").Add(ShareText(yield));
        html.Add("<span class=\"meter\"><span style=\"width:").Add(width).Add("%\"></span></span>");
        for (size_t n = 0; n < place.second.others.size(); ++n) {
            // The first name opens the small text with the word, for example "адаптер: A, B" for a
            // port with adapters A and B; the closing tag below is added only when this list was
            // opened.
            html.Add(n == 0 ? "<small>" : ", ");
            html.Add(n == 0 ? othersWord : "").Add(n == 0 ? ": " : "");
            html.Text(place.second.others[n]);
        }
        html.Add(place.second.others.empty() ? "</div>" : "</small></div>");
    }
    html.Add("</div>");
    // With an empty word, the note gives only the counts.
    Shown(html, kDrawnPlaces, places.size(), "");
}

}  // namespace

void RepairTimesSection(const RecordsSummary& summary, Html& html) {
    Open(html, "times", u8"Время ремонта по образам");
    if (summary.repairTimes.empty()) {
        html.Add(u8"<p>Исправленных плат нет.</p>");
        return Close(html);
    }
    // These are pointers into summary, valid while it is. They are sorted so the images with most
    // repairs come first, and stable_sort keeps summary's order for ties.
    std::vector<std::pair<std::string, const RepairTimes*>> images;
    for (const auto& image : summary.repairTimes) {
        images.emplace_back(image.first, &image.second);
    }
    std::stable_sort(images.begin(), images.end(), [](const auto& a, const auto& b) {
        return a.second->seconds.size() > b.second->seconds.size();
    });
    html.Add(
        u8"<p class=\"muted\">Как распределено время исправивших плату запусков рядом с "
        u8"пределом линии: временем, за которое линия только и может передать обмен. "
        u8"Ремонты далеко справа от предела ждали адаптер, шумную линию или оператора.</p>"
        u8"<ul class=\"legend\"><li><span class=\"key s0\"></span>ремонты (число над "
        u8"столбцом)</li><li><span class=\"key mark1\"></span>предел линии</li><li><span "
        u8"class=\"key mark0\"></span>медиана</li><li><span class=\"key mark2\"></span>"
        u8"95-й процентиль</li></ul>");
    // Only the first kDrawnImages are drawn; Shown notes the rest.
    for (size_t n = 0; n < images.size() && n < kDrawnImages; ++n) {
        Image(html, images[n].first, *images[n].second);
    }
    Shown(html, kDrawnImages, images.size(), u8" образов с наибольшим числом ремонтов");
    Close(html);
}

void PlacesSection(const RecordsSummary& summary, Html& html) {
    Open(html, "places", u8"Порты и адаптеры");
    std::map<std::string, BenchPlaces> benches;
    // Each row counts once under its port and, when its adapter is a USB adapter, once more under
    // that adapter's key. An adapter moved between ports of one bench therefore gathers all its
    // runs.
    for (const auto& row : summary.byPort) {
        BenchPlaces& bench = benches[row.first.host];
        const std::string adapter(AdapterKey(row.first.adapter));
        Note(bench.ports[row.first.port], row.second, adapter);
        if (UsbAdapter(adapter)) {
            Note(bench.adapters[adapter], row.second, row.first.port);
        }
    }
    // Suspects are applied after all rows; a host, port or adapter absent from the rows is created
    // empty here through operator[].
    for (const Suspect& suspect : summary.suspects) {
        BenchPlaces& bench = benches[suspect.host];
        if (suspect.kind == SuspectKind::Port) {
            bench.ports[suspect.port].suspect = true;
        } else if (suspect.kind == SuspectKind::Adapter) {
            bench.adapters[suspect.adapter].suspect = true;
        } else if (suspect.kind == SuspectKind::BenchFailsAlike) {
            bench.alike = suspect.evidence;
        }
    }
    // Checked after the suspects, so a bench known only from them still makes the section.
    if (benches.empty()) {
        html.Add(u8"<p>Запусков нет.</p>");
        return Close(html);
    }
    html.Add(
        u8"<p class=\"muted\">По каждому стенду: клетка на порт и клетка на адаптер USB "
        u8"(VID:PID и серийный номер, без него — гнездо): адаптер переезжает со своим "
        u8"кабелем, порт остаётся у своего концентратора. Полоса — выход годных; рамкой и "
        u8"словом отмечены подозрительные (раздел ниже).</p>");
    size_t drawn = 0;
    // Benches are taken in host order, at most kDrawnBenches of them.
    for (const auto& bench : benches) {
        if (drawn++ == kDrawnBenches) {
            break;
        }
        html.Add(u8"<div class=\"bench\"><h3>Стенд ");
        html.Text(bench.first.empty() ? u8"(без имени)" : bench.first).Add("</h3>");
        if (!bench.second.alike.empty()) {
            html.Add(u8"<p><span class=\"warn\">Подозрение:</span> ").Text(bench.second.alike);
            html.Add("</p>");
        }
        html.Add(u8"<h4>Порты</h4>");
        Cells(html, bench.second.ports, u8"адаптер");
        // The adapters' heading appears only for a bench with a USB adapter row or an adapter
        // suspect.
        if (!bench.second.adapters.empty()) {
            html.Add(u8"<h4>Адаптеры</h4>");
            Cells(html, bench.second.adapters, u8"порт");
        }
        html.Add("</div>");
    }
    Shown(html, kDrawnBenches, benches.size(), u8" стендов");
    Close(html);
}

void SuspectsSection(const RecordsSummary& summary, Html& html) {
    Open(html, "suspects", u8"Подозрительные порты и адаптеры");
    html.Add(
        u8"<p class=\"muted\">Порт подозрителен, когда его неудачи стоят выше, чем на "
        u8"остальных портах того же стенда, по точному одностороннему критерию при p &lt; "
        u8"0,001, и у него не меньше 10 запусков; адаптер (по серийному номеру) — так же "
        u8"против остальных адаптеров стенда. Плохой кабель или адаптер делает годные платы "
        u8"похожими на мёртвые. Когда все порты стенда отказывают одинаково, выделяются не "
        u8"порты, а образ или платы. Где остановились неудачи, отличает кабель (до первого "
        u8"ответа платы) от платы.</p>");
    if (summary.suspects.empty()) {
        html.Add(u8"<p>Подозрительных нет: ни один порт, адаптер или стенд не выделяется.</p>");
        return Close(html);
    }
    html.Add("<ul class=\"suspects\">");
    for (const Suspect& suspect : summary.suspects) {
        html.Add(u8"<li><span class=\"warn\">Подозрение:</span> ");
        // The evidence names an adapter, an image or a bench itself; a port by its name alone.
        if (suspect.kind != SuspectKind::BenchFailsAlike) {
            html.Add(u8"стенд ").Text(suspect.host);
            html.Add(suspect.kind == SuspectKind::Port ? u8", порт " : ": ");
        }
        char p[32];
        // Two significant figures, with the point turned into the page's comma: 0.000123 gives
        // "0,00012" and 1.5e-07 gives "1,5e-07".
        std::snprintf(p, sizeof(p), "%.2g", suspect.pValue);
        std::string pText = p;
        std::replace(pText.begin(), pText.end(), '.', ',');
        // The evidence comes from the records and goes through Text; the p text is added as made.
        html.Text(suspect.evidence).Add(u8" <small>(p\u00a0=\u00a0").Add(pText);
        html.Add(")</small></li>");
    }
    html.Add("</ul>");
    Close(html);
}
