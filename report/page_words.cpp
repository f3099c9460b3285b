/*
 * Turns plain values into the Russian text of the report: counts with agreeing nouns, days and
 * minutes, shares, stop points and damage names. The section writers call these for every figure
 * and label they show.
 */
#include "report/page_words.h"

#include "records/prompt_counter.h"
#include "report/html_text.h"

const char* NounForm(int64_t count, const char* one, const char* few, const char* many) {
    // The last two digits are checked first, so 11 to 14 take the many form (111 запусков). After
    // that, the last digit picks one (21 запуск), few (23 запуска) or many.
    const int64_t tens = count % 100;
    const int64_t units = count % 10;
    if (tens >= 11 && tens <= 14) {
        return many;
    }
    if (units == 1) {
        return one;
    }
    return units >= 2 && units <= 4 ? few : many;
}

std::string Counted(int64_t count, const char* one, const char* few, const char* many) {
    return FigureText(static_cast<double>(count)) + "\xC2\xA0" + NounForm(count, one, few, many);
}

std::string DayText(const std::string& day) {
    if (day.size() < 10) {
        return day;
    }
    // Rearranges the first ten characters of a yyyy-mm-dd text into dd.mm.yyyy. Shorter text comes
    // back unchanged.
    return day.substr(8, 2) + "." + day.substr(5, 2) + "." + day.substr(0, 4);
}

std::string MinuteText(const std::string& time) {
    // Adds hh:mm, taken from characters 11 to 15. A text under 16 characters comes back as it is.
    return time.size() >= 16 ? DayText(time) + " " + time.substr(11, 5) : time;
}

std::string ShareText(double share) {
    return share < 0 ? "\xE2\x80\x94" : FigureText(share * 100, 1) + "\xC2\xA0%";
}

std::string StopText(const StopPoint& stop) {
    if (!stop.started) {
        return u8"до начала обмена";
    }
    // PromptAfter returns '\0' once every answer of the exchange was seen. Otherwise the answer
    // awaited is shown 1-based, so 2 answers seen reads "ждали 3-й ответ".
    const char awaited = PromptAfter(stop.prompts);
    if (awaited == '\0') {
        return u8"после всех " + std::to_string(kExchangePrompts) + u8" ответов платы";
    }
    return u8"ждали " + std::to_string(stop.prompts + 1) + u8"-й ответ «" +
           std::string(1, awaited) + u8"»";
}

std::string DamageText(const std::string& damage) {
    const struct {
        const char* damage;
        const char* words;
    } kWords[] = {
        {"cut short", u8"оборвана"},
        {"zero bytes", u8"нулевые байты"},
        {"not JSON", u8"не JSON"},
        {"not a record", u8"не запись"},
        {"duration out of range", u8"длительность вне пределов"},
    };
    // Known names map to fixed words. Names carrying a value keep only the word after "format " or
    // "longer than ", and any other name is shown as given.
    for (const auto& known : kWords) {
        if (damage == known.damage) {
            return known.words;
        }
    }
    if (damage.rfind("format ", 0) == 0) {
        return u8"формат " + damage.substr(7, damage.find(' ', 7) - 7) + u8" неизвестен";
    }
    if (damage.rfind("longer than ", 0) == 0) {
        return u8"длиннее " + damage.substr(12, damage.find(' ', 12) - 12) + u8" МБ";
    }
    return damage;
}
