// Texts on the report's page: a recorded text (any bytes) as HTML text or an attribute's
// value, well-formed UTF-8 with no control and the markup's characters escaped, so that
// nothing of a record becomes markup; figures as the page writes them; and the page made
// piece by piece, one call a piece, so that a page costs the 32-bit programs little code.
#pragma once

#include <string>
#include <string_view>

std::string HtmlText(std::string_view text);

// A figure as the page writes it: Russian decimal comma, a narrow no-break space between
// thousands from 10 000 on, no sign on a value that rounds to nothing.
std::string FigureText(double value, int decimals = 0);

class Html {
public:
    // Markup as the program writes it.
    Html& Add(const char* markup);
    Html& Add(const std::string& markup);
    // A recorded text, escaped (HtmlText).
    Html& Text(std::string_view text);
    // A figure (FigureText).
    Html& Figure(double value, int decimals = 0);
    // A picture's coordinate, to a tenth, as SVG reads it.
    Html& At(double value);

    const std::string& Page() const { return page_; }

private:
    std::string page_;
};
