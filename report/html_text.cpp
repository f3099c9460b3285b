/*
 * Turns text and numbers into HTML for the report. Text passes through PrintableLine, then its
 * five markup characters are escaped. Numbers get a decimal comma and thousands groups. Html
 * builds a page in page_, each adder returning the object so calls chain.
 */
#include "report/html_text.h"

#include <cstdio>

#include "report/printable_text.h"

namespace {

constexpr char kThousands[] = "\xE2\x80\xAF";

void AppendEscaped(std::string& html, std::string_view text) {
    for (char c : PrintableLine(text)) {
        switch (c) {
            case '&':
                html += "&amp;";
                break;
            case '<':
                html += "&lt;";
                break;
            case '>':
                html += "&gt;";
                break;
            case '"':
                html += "&quot;";
                break;
            case '\'':
                html += "&#39;";
                break;
            default:
                html += c;
        }
    }
}

}  // namespace

std::string HtmlText(std::string_view text) {
    std::string html;
    AppendEscaped(html, text);
    return html;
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
    const size_t whole = end - sign;
    std::string grouped = number.substr(0, sign);
    for (size_t n = 0; n < whole; ++n) {
        // Groups only numbers of five or more digits: 1234 stays whole, while 12345 splits before
        // the digit with three digits after it.
        if (whole > 4 && n > 0 && (whole - n) % 3 == 0) {
            grouped += kThousands;
        }
        grouped += number[sign + n];
    }
    // The fraction, from the comma on, follows unchanged.
    return grouped.append(number, end, std::string::npos);
}

Html& Html::Add(const char* markup) {
    page_ += markup;
    return *this;
}

Html& Html::Add(const std::string& markup) {
    page_ += markup;
    return *this;
}

Html& Html::Text(std::string_view text) {
    AppendEscaped(page_, text);
    return *this;
}

Html& Html::Figure(double value, int decimals) {
    page_ += FigureText(value, decimals);
    return *this;
}

Html& Html::At(double value) {
    char text[32];
    const int length = std::snprintf(text, sizeof(text), "%.1f", value);
    int kept = length;
    // Drops a trailing ".0": 3.0 is written 3, while 3.5 stays 3.5.
    if (length > 2 && text[length - 2] == '.' && text[length - 1] == '0') {
        kept -= 2;
    }
    // -0.04 prints "-0.0", trimmed to "-0", and is written 0.
    if (kept == 2 && text[0] == '-' && text[1] == '0') {
        page_ += '0';
    } else {
        page_.append(text, static_cast<size_t>(kept));
    }
    return *this;
}
