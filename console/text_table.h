// A table of text fitted to a terminal's width: a label column on the left, cut when it must
// be, and right-aligned columns of figures, of which the least needed go first when the
// width is short. The label column's title names the table.
#pragma once

#include <string>
#include <vector>

class TextTable {
public:
    struct Column {
        std::string title;
        // 0: always shown; otherwise the columns go in this order, 1 first, while the table
        // is too wide.
        int dropOrder = 0;
    };

    // The first column is the label column.
    explicit TextTable(std::vector<Column> columns) : columns_(std::move(columns)) {}

    void AddRow(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }
    bool Empty() const { return rows_.empty(); }

    // The title line and one line a row, none wider than columns.
    std::vector<std::string> Lines(int columns) const;

private:
    std::vector<Column> columns_;
    std::vector<std::vector<std::string>> rows_;
};
