#include "report/html_text.h"

#include "report/printable_text.h"

std::string HtmlText(std::string_view text) {
    std::string html;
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
    return html;
}
