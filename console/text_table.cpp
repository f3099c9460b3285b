/*
 * Lays out a TextTable in three steps. Each column's width is the widest of its title and cells.
 * Figure columns with a nonzero dropOrder are hidden in that order until the full label and shown
 * figures fit. The label column then takes what is left, at least one column. The title line and
 * every row go through the same builder, so figures stay right-aligned under their titles, each
 * after kGap spaces.
 */
#include "console/text_table.h"

#include <algorithm>

#include "console/text_fit.h"

namespace {

constexpr int kGap = 2;

}  // namespace

std::vector<std::string> TextTable::Lines(int columns) const {
    const size_t count = columns_.size();
    std::vector<int> widths(count, 0);
    for (size_t c = 0; c < count; ++c) {
        widths[c] = DisplayColumns(columns_[c].title);
        for (const std::vector<std::string>& row : rows_) {
            // A row shorter than the table counts its missing cells as width 0.
            widths[c] = std::max(widths[c], c < row.size() ? DisplayColumns(row[c]) : 0);
        }
    }
    std::vector<bool> shown(count, true);
    auto figuresWidth = [&] {
        int width = 0;
        for (size_t c = 1; c < count; ++c) {
            width += shown[c] ? kGap + widths[c] : 0;
        }
        return width;
    };
    std::vector<size_t> dropOrder;
    // Column 0 and columns with dropOrder 0 never enter the drop list.
    for (size_t c = 1; c < count; ++c) {
        if (columns_[c].dropOrder > 0) {
            dropOrder.push_back(c);
        }
    }
    // stable_sort keeps columns of equal dropOrder in their left-to-right order.
    std::stable_sort(dropOrder.begin(), dropOrder.end(), [this](size_t a, size_t b) {
        return columns_[a].dropOrder < columns_[b].dropOrder;
    });
    // A label cut short may lose what tells two rows apart: figures go first.
    for (size_t c : dropOrder) {
        if (widths[0] + figuresWidth() <= columns) {
            break;
        }
        shown[c] = false;
    }
    // For example, columns 40, label 30 and figures of 2×(2+8) give a label of 20. When the
    // figures alone are too wide, the label gets 1 and the line is cut below.
    const int labelWidth = std::max(1, std::min(widths[0], columns - figuresWidth()));

    auto line = [&](const std::vector<std::string>& cells) {
        auto cell = [&cells](size_t c) { return c < cells.size() ? cells[c] : std::string(); };
        std::string text = PaddedRight(Cut(cell(0), labelWidth), labelWidth);
        for (size_t c = 1; c < count; ++c) {
            if (shown[c]) {
                text += std::string(kGap, ' ') + PaddedLeft(cell(c), widths[c]);
            }
        }
        // Trailing spaces from the padded label or empty last cells are trimmed.
        while (!text.empty() && text.back() == ' ') {
            text.pop_back();
        }
        return Cut(text, columns);
    };
    std::vector<std::string> title;
    for (const Column& column : columns_) {
        title.push_back(column.title);
    }
    std::vector<std::string> lines{line(title)};
    for (const std::vector<std::string>& row : rows_) {
        lines.push_back(line(row));
    }
    return lines;
}
