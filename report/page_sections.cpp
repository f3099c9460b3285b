#include "report/page_sections.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "report/html_text.h"
#include "report/page_words.h"
#include "report/svg_chart.h"

namespace {

const char kDash[] = "\xE2\x80\x94";

std::string Section(const char* id, const std::string& title, const std::string& body) {
    return "<section id=\"" + std::string(id) + "\"><h2>" + title + "</h2>" + body + "</section>\n";
}

// Names, cut after the first most with a count of the rest.
std::string NameList(const std::vector<std::string>& names, size_t most) {
    std::string list;
    for (size_t n = 0; n < names.size() && n < most; ++n) {
        list += (n > 0 ? ", " : "") + HtmlText(names[n]);
    }
    if (names.size() > most) {
        list += u8" и ещё " + FigureText(static_cast<double>(names.size() - most));
    }
    return list;
}

std::string Total(const char* kind, int64_t count, const std::string& words) {
    return "<div class=\"total " + std::string(kind) + "\"><b>" +
           FigureText(static_cast<double>(count)) + "</b>" + words + "</div>";
}

std::string FiguresRow(const std::string& label, const OutcomeCounts& counts) {
    std::string row = "<tr><td>" + label + "</td>";
    for (int64_t count :
         {counts.runs, counts.repaired, counts.failed, counts.notFinished, counts.notStarted}) {
        row += "<td>" + FigureText(static_cast<double>(count)) + "</td>";
    }
    return row + "<td>" + ShareText(counts.Yield()) + "</td></tr>";
}

}  // namespace

std::string HeadSection(const RecordsSummary& summary) {
    std::string html = u8"<header><h1>Ремонт загрузчиков: отчёт по записям</h1>";
    const OutcomeCounts& totals = summary.totals;
    if (totals.runs > 0) {
        html += u8"<p class=\"period\">Период: " + MinuteText(summary.firstStart) + " " + kDash +
                " " + MinuteText(summary.lastEnd) + " (UTC)</p>";
    } else {
        html += u8"<p class=\"period\">Запусков в записях нет.</p>";
    }
    const DateRange& dates = summary.dates;
    if (!dates.since.empty() || !dates.until.empty()) {
        html += u8"<p>Взяты дни (UTC) с " + (dates.since.empty() ? u8"…" : DayText(dates.since)) +
                u8" по " + (dates.until.empty() ? u8"…" : DayText(dates.until)) +
                u8"; запусков вне их: " + FigureText(static_cast<double>(summary.outsideDates)) +
                ".</p>";
    }
    std::vector<std::string> benches;
    for (const auto& host : summary.byHost) {
        benches.push_back(host.first.empty() ? u8"(без имени)" : host.first);
    }
    if (!benches.empty()) {
        html += u8"<p>Стенды: " + NameList(benches, kDrawnBenches) + ".</p>";
    }
    std::vector<std::string> read;
    uint64_t lines = 0;
    for (const FileTally& file : summary.files) {
        if (file.sameAs.empty()) {
            read.push_back(file.file);
            lines += file.lines;
        }
    }
    html += u8"<p>Прочитано файлов: " + FigureText(static_cast<double>(read.size())) + " (" +
            NameList(read, kDrawnBenches) + u8"), строк: " + FigureText(static_cast<double>(lines));
    if (summary.damaged > 0) {
        html += u8", из них повреждённых: " + FigureText(static_cast<double>(summary.damaged));
    }
    html += ".</p>";
    for (const FileTally& file : summary.files) {
        if (!file.sameAs.empty()) {
            html += u8"<p>Пропущен «" + HtmlText(file.file) + u8"»: тот же файл, что «" +
                    HtmlText(file.sameAs) + u8"», прочитан один раз.</p>";
        }
    }
    html +=
        "<div class=\"totals\">" +
        Total("", totals.runs, NounForm(totals.runs, u8"запуск", u8"запуска", u8"запусков")) +
        Total("ok", totals.repaired, u8"исправлено") +
        Total("bad", totals.failed, NounForm(totals.failed, u8"неудача", u8"неудачи", u8"неудач")) +
        Total("unfinished", totals.notFinished, u8"не завершено") +
        Total("", totals.notStarted, u8"не начато");
    const int64_t reached = totals.runs - totals.notStarted;
    html += "<div class=\"total yield\"><b>" + ShareText(totals.Yield()) +
            u8"</b>выход годных<br><small>из " +
            Counted(reached, u8"запуска", u8"запусков", u8"запусков") +
            u8", дошедших до платы</small></div></div></header>\n";
    return html;
}

std::string RunsOverTimeSection(const RecordsSummary& summary) {
    const bool byHour = !summary.byHour.empty();
    const auto& periods = byHour ? summary.byHour : summary.byDay;
    const std::string title = byHour ? u8"Запуски по часам (UTC)" : u8"Запуски по дням (UTC)";
    if (periods.empty()) {
        return Section("time", title, u8"<p>Запусков нет.</p>");
    }
    StackedBarsChart chart;
    chart.series = {u8"исправлено", u8"неудачи", u8"не завершено"};
    chart.shareName = u8"выход годных";
    std::string rows;
    const size_t skipped = periods.size() > kDrawnPeriods ? periods.size() - kDrawnPeriods : 0;
    size_t n = 0;
    for (const auto& period : periods) {
        if (n++ < skipped) {
            continue;
        }
        const OutcomeCounts& counts = period.second;
        const std::string label =
            byHour ? DayText(period.first).substr(0, 5) + " " + period.first.substr(11, 2) + ":00"
                   : DayText(period.first).substr(0, 5);
        chart.columns.push_back(
            StackedColumn{label,
                          {static_cast<double>(counts.repaired), static_cast<double>(counts.failed),
                           static_cast<double>(counts.notFinished)},
                          counts.Yield()});
        rows += FiguresRow(byHour ? DayText(period.first) + " " + period.first.substr(11, 2) + ":00"
                                  : DayText(period.first),
                           counts);
    }
    std::string body =
        u8"<div class=\"block\"><ul class=\"legend\"><li><span class=\"key "
        u8"s0\"></span>исправлено</li>"
        u8"<li><span class=\"key s1\"></span>неудачи</li>"
        u8"<li><span class=\"key s2\"></span>не завершено</li>"
        u8"<li><span class=\"key line\"></span>выход годных, % (правая шкала)</li></ul>";
    body += "<figure>" + StackedBarsSvg(chart, title) + "</figure></div>";
    body += std::string(u8"<p class=\"muted\">Над столбцом: запусков, дошедших до платы; не ") +
            u8"начатые (порт или образ не открылись) есть в таблице. Показаны только " +
            (byHour ? u8"часы" : u8"дни") + u8" с запусками.";
    if (skipped > 0) {
        body += u8" Показаны последние " + FigureText(static_cast<double>(kDrawnPeriods)) +
                u8" из " + FigureText(static_cast<double>(periods.size())) +
                u8"; все есть в данных страницы.";
    }
    body += u8"</p><details><summary>Цифры</summary><table class=\"figures\"><tr><th>" +
            std::string(byHour ? u8"Час" : u8"День") +
            u8"</th><th>запусков</th><th>исправлено</th><th>неудач</th><th>не завершено</th>"
            u8"<th>не начато</th><th>выход годных</th></tr>" +
            rows + "</table></details>";
    return Section("time", title, body);
}

std::string StopsSection(const RecordsSummary& summary) {
    const std::string title = u8"Где останавливались запуски, не исправившие плату";
    if (summary.stops.empty()) {
        return Section("stops", title, u8"<p>Таких запусков нет.</p>");
    }
    std::vector<ParetoRow> stops;
    for (const auto& stop : summary.stops) {
        stops.push_back(ParetoRow{StopText(stop.first), static_cast<double>(stop.second)});
    }
    std::vector<std::pair<std::string, int64_t>> texts(summary.failures.begin(),
                                                       summary.failures.end());
    std::stable_sort(texts.begin(), texts.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<ParetoRow> failures;
    int64_t otherRuns = 0;
    for (size_t n = 0; n < texts.size(); ++n) {
        if (n < kDrawnFailureTexts) {
            failures.push_back(
                ParetoRow{texts[n].first.empty() ? u8"(причина не записана)" : texts[n].first,
                          static_cast<double>(texts[n].second)});
        } else {
            otherRuns += texts[n].second;
        }
    }
    if (texts.size() > kDrawnFailureTexts) {
        failures.push_back(ParetoRow{
            u8"другие: " + Counted(static_cast<int64_t>(texts.size() - kDrawnFailureTexts),
                                   u8"текст", u8"текста", u8"текстов"),
            static_cast<double>(otherRuns)});
    }
    std::string body =
        u8"<div class=\"block\"><h3>По месту в обмене</h3><p class=\"muted\">В порядке обмена: "
        u8"от его начала к "
        u8"последнему ответу платы; справа доля нарастающим итогом. Обрыв до первых ответов "
        u8"говорит о линии или мёртвой плате, поздний — о плате.</p>";
    body += "<figure>" + ParetoSvg(stops, u8"запусков", title + u8": по месту в обмене") +
            "</figure></div>";
    body +=
        u8"<div class=\"block\"><h3>По тексту неудачи</h3><p class=\"muted\">Самые частые "
        u8"сверху";
    if (texts.size() > kDrawnFailureTexts) {
        body += u8"; показаны " + FigureText(static_cast<double>(kDrawnFailureTexts)) + u8" из " +
                FigureText(static_cast<double>(texts.size())) + u8", остальные одной строкой";
    }
    body += ".</p><figure>" + ParetoSvg(failures, u8"запусков", title + u8": по тексту неудачи") +
            "</figure></div>";
    return Section("stops", title, body);
}

std::string DamagedSection(const RecordsSummary& summary) {
    const std::string title = u8"Повреждённые строки";
    if (summary.damaged == 0) {
        return Section("damaged", title, u8"<p>Повреждённых строк нет.</p>");
    }
    std::string body = u8"<p>Пропущено повреждённых строк: " +
                       FigureText(static_cast<double>(summary.damaged)) +
                       u8" (оборванные при сбое, не JSON, не записи, неизвестного формата); "
                       u8"ни одна не вошла в цифры отчёта.</p><ul class=\"damaged\">";
    for (const NamedDamage& line : summary.damagedLines) {
        body += "<li>" + HtmlText(line.file) + ":" + std::to_string(line.line) + " " + kDash + " " +
                HtmlText(DamageText(line.damage)) + "</li>";
    }
    body += "</ul>";
    if (summary.damaged > summary.damagedLines.size()) {
        body += u8"<p>и ещё " +
                FigureText(static_cast<double>(summary.damaged - summary.damagedLines.size())) +
                "</p>";
    }
    return Section("damaged", title, body);
}
