/*
 * Writes the report page's parts onto an Html builder from one RecordsSummary, each public
 * function adding its part in the page's order. Every part but the header is wrapped by Open and
 * Close, and a summary with nothing for a part gives a short paragraph in place of charts or
 * lists. Charts go through StackedBarsSvg and ParetoSvg, and words and figures come from
 * page_words. Lists are cut to the kDrawn limits, and Names, Shown or a closing "и ещё" count
 * tells the reader how much was left out.
 */
#include "report/page_sections.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "report/page_words.h"
#include "report/svg_chart.h"

namespace {

// The id becomes the section's anchor and the title its h2. Every caller passes a literal from
// this file.
void Open(Html& html, const char* id, const char* title) {
    html.Add("<section id=\"").Add(id).Add("\"><h2>").Add(title).Add("</h2>");
}

void Close(Html& html) {
    html.Add("</section>\n");
}

// Names, cut after the first most with a count of the rest.
void Names(Html& html, const std::vector<std::string>& names, size_t most) {
    // Writes at most `most` names, separated by commas and escaped through Text. For example, 25
    // benches with most 20 give 20 names followed by " и ещё 5".
    for (size_t n = 0; n < names.size() && n < most; ++n) {
        html.Add(n > 0 ? ", " : "").Text(names[n]);
    }
    if (names.size() > most) {
        html.Add(u8" и ещё ").Figure(static_cast<double>(names.size() - most));
    }
}

// One tile of the header's totals row. kind is added as a class (ok, bad, unfinished) that picks
// the tile's border colour in kPageStyle, and an empty kind keeps the neutral border.
void Total(Html& html, const char* kind, int64_t count, const char* words) {
    html.Add("<div class=\"total ").Add(kind).Add("\"><b>").Figure(static_cast<double>(count));
    html.Add("</b>").Add(words).Add("</div>");
}

// "…; показаны N из M" where a list was cut.
void Shown(Html& html, const char* lead, size_t shown, size_t all) {
    // Writes nothing when the whole list was drawn. For example, lead "; последние ", shown 62 and
    // all 80 give "; последние 62 из 80".
    if (all > shown) {
        html.Add(lead).Figure(static_cast<double>(shown)).Add(u8" из ");
        html.Figure(static_cast<double>(all));
    }
}

// The columns follow the header that RunsOverTimeSection writes: runs, repaired, failed, not
// finished, not started, then the yield as a share.
void FiguresRow(Html& html, const std::string& label, const OutcomeCounts& counts) {
    html.Add("<tr><td>").Add(label).Add("</td>");
    for (int64_t count :
         {counts.runs, counts.repaired, counts.failed, counts.notFinished, counts.notStarted}) {
        html.Add("<td>").Figure(static_cast<double>(count)).Add("</td>");
    }
    html.Add("<td>").Add(ShareText(counts.Yield())).Add("</td></tr>");
}

// 2026-12-16T06 as "16.12 06:00", or in full as "16.12.2026 06:00".
std::string HourText(const std::string& hour, bool full) {
    // DayText turns the key's first ten characters into dd.mm.yyyy. The first 5 characters (dd.mm)
    // or all 10 are kept, and the hour comes from characters 11 and 12 of the key.
    return DayText(hour).substr(0, full ? 10 : 5) + " " + hour.substr(11, 2) + ":00";
}

}  // namespace

void HeadSection(const RecordsSummary& summary, Html& html) {
    html.Add(u8"<header><h1>Ремонт загрузчиков: отчёт по записям</h1><p class=\"period\">");
    const OutcomeCounts& totals = summary.totals;
    // The period is only shown when there was a run, since firstStart and lastEnd are meaningless
    // without one.
    if (totals.runs > 0) {
        html.Add(u8"Период: ").Add(MinuteText(summary.firstStart)).Add(u8" — ");
        html.Add(MinuteText(summary.lastEnd)).Add(" (UTC)</p>");
    } else {
        html.Add(u8"Запусков в записях нет.</p>");
    }
    const DateRange& dates = summary.dates;
    // The range paragraph appears only when at least one bound was given. A missing bound is shown
    // as an ellipsis.
    if (!dates.since.empty() || !dates.until.empty()) {
        html.Add(u8"<p>Взяты дни (UTC) с ").Add(dates.since.empty() ? u8"…" : DayText(dates.since));
        html.Add(u8" по ").Add(dates.until.empty() ? u8"…" : DayText(dates.until));
        html.Add(u8"; запусков вне их: ").Figure(static_cast<double>(summary.outsideDates));
        html.Add(".</p>");
    }
    std::vector<std::string> benches;
    for (const auto& host : summary.byHost) {
        // A bench recorded with an empty host still gets a visible placeholder name, so it is not
        // dropped from the list.
        benches.push_back(host.first.empty() ? u8"(без имени)" : host.first);
    }
    if (!benches.empty()) {
        html.Add(u8"<p>Стенды: ");
        Names(html, benches, kDrawnBenches);
        html.Add(".</p>");
    }
    std::vector<std::string> read;
    uint64_t lines = 0;
    for (const FileTally& file : summary.files) {
        // A file with sameAs set was not read again. It is left out of the file and line counts
        // here and named in its own paragraph below.
        if (file.sameAs.empty()) {
            read.push_back(file.file);
            lines += file.lines;
        }
    }
    html.Add(u8"<p>Прочитано файлов: ").Figure(static_cast<double>(read.size())).Add(" (");
    // Files are cut at the same kDrawnBenches count as benches.
    Names(html, read, kDrawnBenches);
    html.Add(u8"), строк: ").Figure(static_cast<double>(lines));
    if (summary.damaged > 0) {
        html.Add(u8", из них повреждённых: ").Figure(static_cast<double>(summary.damaged));
    }
    html.Add(".</p>");
    for (const FileTally& file : summary.files) {
        if (!file.sameAs.empty()) {
            html.Add(u8"<p>Пропущен «").Text(file.file).Add(u8"»: тот же файл, что «");
            html.Text(file.sameAs).Add(u8"», прочитан один раз.</p>");
        }
    }
    html.Add("<div class=\"totals\">");
    // NounForm makes the noun agree with the figure, e.g. 21 запуск, 22 запуска, 25 запусков.
    Total(html, "", totals.runs, NounForm(totals.runs, u8"запуск", u8"запуска", u8"запусков"));
    Total(html, "ok", totals.repaired, u8"исправлено");
    Total(html, "bad", totals.failed,
          NounForm(totals.failed, u8"неудача", u8"неудачи", u8"неудач"));
    Total(html, "unfinished", totals.notFinished, u8"не завершено");
    Total(html, "", totals.notStarted, u8"не начато");
    html.Add("<div class=\"total yield\"><b>").Add(ShareText(totals.Yield()));
    html.Add(u8"</b>выход годных<br><small>из ");
    // The yield's base excludes runs that never started. With 100 runs and 4 not started, this
    // reads "из 96 запусков".
    html.Add(Counted(totals.runs - totals.notStarted, u8"запуска", u8"запусков", u8"запусков"));
    html.Add(u8", дошедших до платы</small></div></div></header>\n");
}

void RunsOverTimeSection(const RecordsSummary& summary, Html& html) {
    // Hours are used whenever the summary filled byHour, otherwise days. The chart, the table and
    // every label follow this one choice.
    const bool byHour = !summary.byHour.empty();
    const auto& periods = byHour ? summary.byHour : summary.byDay;
    const char* title = byHour ? u8"Запуски по часам (UTC)" : u8"Запуски по дням (UTC)";
    Open(html, "time", title);
    if (periods.empty()) {
        html.Add(u8"<p>Запусков нет.</p>");
        return Close(html);
    }
    StackedBarsChart chart;
    chart.series = {u8"исправлено", u8"неудачи", u8"не завершено"};
    // Draws each column's yield as a line over the stacks, on the right-hand scale that the legend
    // names.
    chart.shareLine = true;
    Html rows;
    // Only the latest kDrawnPeriods periods are kept, which relies on the periods coming oldest
    // first. For example, with 80 periods skipped is 18, and periods 19 to 80 are drawn and
    // tabled.
    const size_t skipped = periods.size() > kDrawnPeriods ? periods.size() - kDrawnPeriods : 0;
    size_t n = 0;
    for (const auto& period : periods) {
        // n counts every period, so the first `skipped` of them are passed over and the rest all
        // go through.
        if (n++ < skipped) {
            continue;
        }
        const OutcomeCounts& counts = period.second;
        // The label is short (dd.mm, or dd.mm HH:00). The three values follow chart.series and the
        // legend keys s0, s1 and s2, and not-started runs stay out of the stack.
        chart.columns.push_back(StackedColumn{
            byHour ? HourText(period.first, false) : DayText(period.first).substr(0, 5),
            {static_cast<double>(counts.repaired), static_cast<double>(counts.failed),
             static_cast<double>(counts.notFinished)},
            counts.Yield()});
        // The table has room for the full day, or the full day and hour.
        FiguresRow(rows, byHour ? HourText(period.first, true) : DayText(period.first), counts);
    }
    // The legend is fixed text, so its order must match chart.series and the s0 to s2 classes.
    html.Add(
        u8"<div class=\"block\"><ul class=\"legend\"><li><span class=\"key s0\"></span>"
        u8"исправлено</li><li><span class=\"key s1\"></span>неудачи</li><li><span "
        u8"class=\"key s2\"></span>не завершено</li><li><span class=\"key line\"></span>"
        u8"выход годных, % (правая шкала)</li></ul><figure>");
    StackedBarsSvg(chart, title, html);
    html.Add(
            u8"</figure></div><p class=\"muted\">Над столбцом: запусков, дошедших до платы; не "
            u8"начатые (порт или образ не открылись) есть в таблице. Показаны только ")
        .Add(byHour ? u8"часы" : u8"дни")
        .Add(u8" с запусками");
    Shown(html, u8"; последние ", kDrawnPeriods, periods.size());
    // The rows were gathered in their own builder so the table can follow the chart, inside a
    // collapsed details element.
    html.Add(u8".</p><details><summary>Цифры</summary><table class=\"figures\"><tr><th>")
        .Add(byHour ? u8"Час" : u8"День")
        .Add(
            u8"</th><th>запусков</th><th>исправлено</th><th>неудач</th><th>не завершено</th>"
            u8"<th>не начато</th><th>выход годных</th></tr>")
        .Add(rows.Page())
        .Add("</table></details>");
    Close(html);
}

void StopsSection(const RecordsSummary& summary, Html& html) {
    const char* title = u8"Где останавливались запуски, не исправившие плату";
    Open(html, "stops", title);
    // A run that repaired its board leaves no stop point, so an empty map means every run repaired
    // its board or there were none.
    if (summary.stops.empty()) {
        html.Add(u8"<p>Таких запусков нет.</p>");
        return Close(html);
    }
    std::vector<ParetoRow> stops;
    for (const auto& stop : summary.stops) {
        // One bar per stop point, in the order summary.stops holds them; the subheading calls this
        // the exchange's order.
        stops.push_back(ParetoRow{StopText(stop.first), static_cast<double>(stop.second)});
    }
    // The texts come with their run counts, most frequent first as the subheading says, so the
    // first kDrawnFailureTexts become bars.
    const std::vector<std::pair<std::string, int64_t>> texts = FailuresByRuns(summary);
    std::vector<ParetoRow> failures;
    int64_t otherRuns = 0;
    for (size_t n = 0; n < texts.size(); ++n) {
        if (n < kDrawnFailureTexts) {
            failures.push_back(
                ParetoRow{texts[n].first.empty() ? u8"(причина не записана)" : texts[n].first,
                          static_cast<double>(texts[n].second)});
        } else {
            // The runs of the texts that are not drawn are summed, so the chart's total still
            // matches all failed runs.
            otherRuns += texts[n].second;
        }
    }
    if (texts.size() > kDrawnFailureTexts) {
        // For example, 15 texts give 12 bars plus "другие: 3 текста", which carries the runs of
        // those three.
        failures.push_back(ParetoRow{
            u8"другие: " + Counted(static_cast<int64_t>(texts.size() - kDrawnFailureTexts),
                                   u8"текст", u8"текста", u8"текстов"),
            static_cast<double>(otherRuns)});
    }
    html.Add(
        u8"<div class=\"block\"><h3>По месту в обмене</h3><p class=\"muted\">В порядке "
        u8"обмена: от его начала к последнему ответу платы; справа доля нарастающим "
        u8"итогом. Обрыв до первых ответов говорит о линии или мёртвой плате, поздний — о "
        u8"плате.</p><figure>");
    // The two charts get different titles from one base title, as both are drawn in the same
    // section.
    ParetoSvg(stops, u8"запусков", std::string(title) + u8": по месту в обмене", html);
    html.Add(
        u8"</figure></div><div class=\"block\"><h3>По тексту неудачи</h3><p "
        u8"class=\"muted\">Самые частые сверху");
    Shown(html, u8"; показаны ", kDrawnFailureTexts, texts.size());
    // The note about the summed row is only added when such a row was made.
    html.Add(texts.size() > kDrawnFailureTexts ? u8", остальные одной строкой" : "");
    html.Add(".</p><figure>");
    ParetoSvg(failures, u8"запусков", std::string(title) + u8": по тексту неудачи", html);
    html.Add("</figure></div>");
    Close(html);
}

void ToTryAgainSection(const RecordsSummary& summary, Html& html) {
    // With no boards to retry, the whole section, heading included, is left off the page.
    if (summary.toRetry == 0) {
        return;
    }
    Open(html, "retry", u8"Повторить на другом слоте");
    html.Add(
        u8"<p>Платы, отказавшие на слоте, кабель или адаптер которого был под "
        u8"подозрением: ");
    html.Figure(static_cast<double>(summary.toRetry));
    html.Add(
        u8". Скорее всего, они исправны: их стоит повторить на другом слоте.</p>"
        u8"<ul class=\"damaged\">");
    // retries may hold fewer boards than toRetry counts, and the rest are counted after the list.
    // Each item names the run's start, bench, slot, port, the adapter when one was recorded, and
    // the records file and line.
    for (const BoardToRetry& board : summary.retries) {
        html.Add("<li>").Text(board.start).Add(u8" — стенд ").Text(board.host);
        html.Add(u8", слот ").Add(std::to_string(board.slot)).Add(", ").Text(board.port);
        if (!board.adapter.empty()) {
            html.Add(" (").Text(board.adapter).Add(")");
        }
        html.Add(u8" — ").Text(board.file).Add(":").Add(std::to_string(board.line)).Add("</li>");
    }
    html.Add("</ul>");
    // For example, toRetry 30 with 25 boards listed adds "и ещё 5".
    if (summary.toRetry > summary.retries.size()) {
        html.Add(u8"<p>и ещё ");
        html.Figure(static_cast<double>(summary.toRetry - summary.retries.size()));
        html.Add("</p>");
    }
    Close(html);
}

void DamagedSection(const RecordsSummary& summary, Html& html) {
    Open(html, "damaged", u8"Повреждённые строки");
    // Unlike the retry section, this section is always drawn, so the page states outright that no
    // line was damaged.
    if (summary.damaged == 0) {
        html.Add(u8"<p>Повреждённых строк нет.</p>");
        return Close(html);
    }
    html.Add(u8"<p>Пропущено повреждённых строк: ").Figure(static_cast<double>(summary.damaged));
    html.Add(
        u8" (оборванные при сбое, не JSON, не записи, неизвестного формата); ни одна не "
        u8"вошла в цифры отчёта.</p><ul class=\"damaged\">");
    // Each listed line is named by records file and line number, with its damage in Russian from
    // DamageText.
    for (const NamedDamage& line : summary.damagedLines) {
        html.Add("<li>").Text(line.file).Add(":").Add(std::to_string(line.line));
        html.Add(u8" — ").Text(DamageText(line.damage)).Add("</li>");
    }
    html.Add("</ul>");
    // damagedLines may hold fewer lines than damaged counts, and only the difference is given as a
    // number.
    if (summary.damaged > summary.damagedLines.size()) {
        html.Add(u8"<p>и ещё ");
        html.Figure(static_cast<double>(summary.damaged - summary.damagedLines.size()));
        html.Add("</p>");
    }
    Close(html);
}
