// The page's sections of images and places: repair times beside the line's floor, and a
// bench's ports and adapters as cells.
#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "observe/duration_text.h"
#include "report/html_text.h"
#include "report/line_floor.h"
#include "report/page_sections.h"
#include "report/page_words.h"
#include "report/suspects.h"
#include "report/svg_chart.h"

namespace {

std::string Section(const char* id, const std::string& title, const std::string& body) {
    return "<section id=\"" + std::string(id) + "\"><h2>" + title + "</h2>" + body + "</section>\n";
}

// 92.4 as "92,4 с", and a time of a minute or more in minutes too: "92,4 с (1:32)".
std::string Seconds(double seconds) {
    std::string text = FigureText(seconds, 1) + u8"\xC2\xA0с";
    return seconds >= 60 ? text + " (" + Duration(seconds) + ")" : text;
}

std::string ImageSection(const std::string& sha256, const RepairTimes& times) {
    const double floor = LineFloorSeconds(times.segmentBytes);
    const TimeFigures figures = FiguresOf(times.seconds, floor);
    const std::string name = times.fileName.empty() ? u8"(образ без имени)" : times.fileName;
    std::string html =
        "<div class=\"image\"><h3>" + HtmlText(name) + " <small>" + HtmlText(sha256.substr(0, 12)) +
        u8"…</small></h3><p>" +
        Counted(static_cast<int64_t>(times.seconds.size()), u8"ремонт", u8"ремонта", u8"ремонтов") +
        u8". Медиана " + Seconds(figures.median) + u8", 95-й процентиль " +
        Seconds(figures.percentile95) + u8"; быстрейший " + Seconds(figures.fastest) +
        u8", самый долгий " + Seconds(figures.slowest) + ".</p><p>";
    Histogram histogram;
    histogram.low = figures.histogram.low;
    histogram.binWidth = figures.histogram.binWidth;
    histogram.unit = u8"с";
    for (int64_t count : figures.histogram.counts) {
        histogram.counts.push_back(static_cast<double>(count));
    }
    if (floor >= 0) {
        histogram.markers.push_back(Marker{floor, u8"предел линии " + FigureText(floor, 1), 1});
        html += u8"Предел линии: " + Seconds(floor) +
                u8" (байты обмена при 115200 бод, 8N1, и его пауза); медиана выше предела на " +
                FigureText((figures.median / floor - 1) * 100, 1) + "\xC2\xA0%.";
    } else {
        html += u8"Предел линии неизвестен: записи не называют размеры сегментов образа.";
    }
    histogram.markers.push_back(
        Marker{figures.median, u8"медиана " + FigureText(figures.median, 1), 0});
    histogram.markers.push_back(Marker{
        figures.percentile95, u8"95-й процентиль " + FigureText(figures.percentile95, 1), 2});
    html += u8" Последний столбец включает и более долгие ремонты.</p><figure>" +
            HistogramSvg(histogram, u8"Время ремонта образом " + name) + "</figure></div>";
    return html;
}

// What the cells of a bench tell of one port or one adapter.
struct Place {
    OutcomeCounts counts;
    std::vector<std::string> others;  // the adapters of a port, the ports of an adapter
    bool suspect = false;
};

struct BenchPlaces {
    std::map<std::string, Place> ports;
    std::map<std::string, Place> adapters;
    std::string alike;  // the words of a bench failing alike on every port
};

void Add(OutcomeCounts& sum, const OutcomeCounts& counts) {
    sum.runs += counts.runs;
    sum.repaired += counts.repaired;
    sum.failed += counts.failed;
    sum.notStarted += counts.notStarted;
    sum.notFinished += counts.notFinished;
}

void Note(Place& place, const OutcomeCounts& counts, const std::string& other) {
    Add(place.counts, counts);
    if (!other.empty() &&
        std::find(place.others.begin(), place.others.end(), other) == place.others.end()) {
        place.others.push_back(other);
    }
}

std::string Cells(const std::map<std::string, Place>& places, const char* othersWord) {
    std::string html = "<div class=\"cells\">";
    size_t drawn = 0;
    for (const auto& place : places) {
        if (drawn++ == kDrawnPlaces) {
            break;
        }
        const OutcomeCounts& counts = place.second.counts;
        const double yield = counts.Yield();
        char width[16];
        std::snprintf(width, sizeof(width), "%.1f", yield < 0 ? 0 : yield * 100);
        html += std::string(place.second.suspect ? "<div class=\"cell suspect\">"
                                                 : "<div class=\"cell\">") +
                "<b>" + HtmlText(place.first) + "</b>" +
                (place.second.suspect ? u8"<span class=\"warn\">подозрение</span><br>" : "") +
                Counted(counts.runs, u8"запуск", u8"запуска", u8"запусков") + ", " +
                Counted(counts.failed, u8"неудача", u8"неудачи", u8"неудач") +
                u8"<br>выход годных " + ShareText(yield) +
                "<span class=\"meter\"><span style=\"width:" + width + "%\"></span></span>";
        std::string others;
        for (const std::string& other : place.second.others) {
            others += (others.empty() ? "" : ", ") + HtmlText(other);
        }
        if (!others.empty()) {
            html += "<small>" + std::string(othersWord) + ": " + others + "</small>";
        }
        html += "</div>";
    }
    html += "</div>";
    if (places.size() > kDrawnPlaces) {
        html += u8"<p class=\"muted\">Показаны " + FigureText(static_cast<double>(kDrawnPlaces)) +
                u8" из " + FigureText(static_cast<double>(places.size())) + ".</p>";
    }
    return html;
}

}  // namespace

std::string RepairTimesSection(const RecordsSummary& summary) {
    const std::string title = u8"Время ремонта по образам";
    if (summary.repairTimes.empty()) {
        return Section("times", title, u8"<p>Исправленных плат нет.</p>");
    }
    std::vector<std::pair<std::string, const RepairTimes*>> images;
    for (const auto& image : summary.repairTimes) {
        images.emplace_back(image.first, &image.second);
    }
    std::stable_sort(images.begin(), images.end(), [](const auto& a, const auto& b) {
        return a.second->seconds.size() > b.second->seconds.size();
    });
    std::string body =
        u8"<p class=\"muted\">Как распределено время исправивших плату запусков рядом с пределом "
        u8"линии: временем, за которое линия только и может передать обмен. Ремонты далеко "
        u8"справа от предела ждали адаптер, шумную линию или оператора.</p>"
        u8"<ul class=\"legend\"><li><span class=\"key s0\"></span>ремонты (число над столбцом)</li>"
        u8"<li><span class=\"key mark1\"></span>предел линии</li>"
        u8"<li><span class=\"key mark0\"></span>медиана</li>"
        u8"<li><span class=\"key mark2\"></span>95-й процентиль</li></ul>";
    for (size_t n = 0; n < images.size() && n < kDrawnImages; ++n) {
        body += ImageSection(images[n].first, *images[n].second);
    }
    if (images.size() > kDrawnImages) {
        body += u8"<p class=\"muted\">Показаны " + FigureText(static_cast<double>(kDrawnImages)) +
                u8" образов с наибольшим числом ремонтов из " +
                FigureText(static_cast<double>(images.size())) + ".</p>";
    }
    return Section("times", title, body);
}

std::string PlacesSection(const RecordsSummary& summary) {
    const std::string title = u8"Порты и адаптеры";
    std::map<std::string, BenchPlaces> benches;
    for (const auto& row : summary.byPort) {
        BenchPlaces& bench = benches[row.first.host];
        const std::string adapter(AdapterKey(row.first.adapter));
        Note(bench.ports[row.first.port], row.second, adapter);
        if (UsbAdapter(adapter)) {
            Note(bench.adapters[adapter], row.second, row.first.port);
        }
    }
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
    if (benches.empty()) {
        return Section("places", title, u8"<p>Запусков нет.</p>");
    }
    std::string body =
        u8"<p class=\"muted\">По каждому стенду: клетка на порт и клетка на адаптер USB (VID:PID и "
        u8"серийный номер, без него — гнездо): адаптер переезжает со своим кабелем, порт "
        u8"остаётся у своего концентратора. Полоса — выход годных; рамкой и словом отмечены "
        u8"подозрительные (раздел ниже).</p>";
    size_t drawn = 0;
    for (const auto& bench : benches) {
        if (drawn++ == kDrawnBenches) {
            break;
        }
        body += u8"<div class=\"bench\"><h3>Стенд " +
                HtmlText(bench.first.empty() ? u8"(без имени)" : bench.first) + "</h3>";
        if (!bench.second.alike.empty()) {
            body += u8"<p><span class=\"warn\">Подозрение:</span> " + HtmlText(bench.second.alike) +
                    "</p>";
        }
        body += u8"<h4>Порты</h4>" + Cells(bench.second.ports, u8"адаптер");
        if (!bench.second.adapters.empty()) {
            body += u8"<h4>Адаптеры</h4>" + Cells(bench.second.adapters, u8"порт");
        }
        body += "</div>";
    }
    if (benches.size() > kDrawnBenches) {
        body += u8"<p class=\"muted\">Показаны " + FigureText(static_cast<double>(kDrawnBenches)) +
                u8" стендов из " + FigureText(static_cast<double>(benches.size())) + ".</p>";
    }
    return Section("places", title, body);
}

std::string SuspectsSection(const RecordsSummary& summary) {
    const std::string title = u8"Подозрительные порты и адаптеры";
    std::string body =
        u8"<p class=\"muted\">Порт подозрителен, когда его неудачи стоят выше, чем на остальных "
        u8"портах того же стенда, по точному одностороннему критерию при p &lt; 0,001, и у него "
        u8"не меньше 10 запусков; адаптер (по серийному номеру) — так же против остальных "
        u8"адаптеров стенда. Плохой кабель или адаптер делает годные платы похожими на "
        u8"мёртвые. Когда все порты стенда отказывают одинаково, выделяются не порты, а образ "
        u8"или платы. Где остановились неудачи, отличает кабель (до первого ответа платы) от "
        u8"платы.</p>";
    if (summary.suspects.empty()) {
        return Section("suspects", title,
                       body +
                           u8"<p>Подозрительных нет: ни один порт, адаптер или стенд не "
                           u8"выделяется.</p>");
    }
    body += "<ul class=\"suspects\">";
    for (const Suspect& suspect : summary.suspects) {
        // The evidence names an adapter, an image or a bench itself; a port by its name alone.
        const std::string place = suspect.kind == SuspectKind::BenchFailsAlike ? ""
                                  : suspect.kind == SuspectKind::Port
                                      ? u8"стенд " + suspect.host + u8", порт "
                                      : u8"стенд " + suspect.host + ": ";
        char p[32];
        std::snprintf(p, sizeof(p), "%.2g", suspect.pValue);
        std::string pText = p;
        std::replace(pText.begin(), pText.end(), '.', ',');
        body += u8"<li><span class=\"warn\">Подозрение:</span> " +
                HtmlText(place + suspect.evidence) + " <small>(p\xC2\xA0=\xC2\xA0" + pText +
                ")</small></li>";
    }
    body += "</ul>";
    return Section("suspects", title, body);
}
