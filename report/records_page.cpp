/*
 * Builds the HTML report as one string and writes it whole. WriteRecordsPage opens the records
 * files, checks the page is not one of them, and feeds every run to a RecordsSummarizer.
 * RecordsPage then lays out the header, the sections in page order and a footer, and embeds the
 * same summary as JSON in a script element.
 */
#include "report/records_page.h"

#include "records/json_text.h"
#include "report/output_check.h"
#include "report/output_file.h"
#include "report/page_sections.h"
#include "report/page_style.h"
#include "report/page_words.h"
#include "report/records_summary_json.h"
#include "repairveld_version.h"

std::string ScriptSafeJson(const std::string& jsonText) {
    std::string safe;
    safe.reserve(jsonText.size());
    for (size_t at = 0; at < jsonText.size(); ++at) {
        // A record's text holding "</script>" would otherwise end the script element early. Both
        // replacements are escapes that JSON reads back as the same text, and the index steps skip
        // the characters already written.
        if (jsonText.compare(at, 2, "</") == 0) {
            safe += "<\\/";
            ++at;
        } else if (jsonText.compare(at, 4, "<!--") == 0) {
            safe += "<\\u0021--";
            at += 3;
        } else {
            safe += jsonText[at];
        }
    }
    return safe;
}

std::string RecordsPage(const RecordsSummary& summary, const std::string& jsonText) {
    Html html;
    html.Add(
        u8"<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n<meta "
        u8"name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>"
        u8"Ремонт загрузчиков: отчёт");
    // The title only gets a date range when there were runs, since firstStart and lastEnd mean
    // nothing without them.
    if (summary.totals.runs > 0) {
        html.Add(u8" за ").Add(DayText(summary.firstStart)).Add(u8" — ");
        html.Add(DayText(summary.lastEnd));
    }
    html.Add("</title>\n<style>").Add(kPageStyle).Add("</style>\n</head>\n<body>\n");
    // The order of these calls is the page's order from top to bottom.
    HeadSection(summary, html);
    html.Add("<main>\n");
    RunsOverTimeSection(summary, html);
    StopsSection(summary, html);
    RepairTimesSection(summary, html);
    PlacesSection(summary, html);
    SuspectsSection(summary, html);
    ToTryAgainSection(summary, html);
    DamagedSection(summary, html);
    html.Add(u8"</main>\n<footer><p>Составлено программой repairveld " REPAIRVELD_VERSION_TEXT
             u8". Цифры отчёта, те же, что даёт repairveld --report --json, вложены в "
             u8"страницу: элемент script с id «report-data».</p></footer>\n");
    // The report's JSON; "<\/" and "<\u0021--" in it stand for "</" and "<!--".
    html.Add("<script type=\"application/json\" id=\"report-data\">");
    html.Add(ScriptSafeJson(jsonText)).Add("</script>\n</body>\n</html>\n");
    return html.Page();
}

bool WriteRecordsPage(const std::vector<std::string>& recordFiles, const std::string& htmlPath,
                      std::string& error) {
    RecordsFiles files;
    if (!files.Open(recordFiles, error) ||
        !OutputsApartFromInputs(recordFiles, {htmlPath}, error)) {
        return false;
    }
    RecordsSummarizer summarizer{DateRange()};
    // If reading fails, the function returns before writing anything.
    if (!files.Read(DateRange(), {&summarizer}, error)) {
        return false;
    }
    const RecordsSummary& summary = summarizer.Summary();
    // One summary feeds both the drawn page and the embedded JSON, so the two always give the same
    // figures.
    return WriteWholeFile(htmlPath, RecordsPage(summary, JsonText(RecordsSummaryJson(summary))),
                          error);
}
