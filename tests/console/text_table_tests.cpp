// Tables fitted to a width: the figures' columns go in their order while a label would be
// cut, then the label is cut; no line is ever wider than the width.
#include <gtest/gtest.h>

#include "console/text_fit.h"
#include "console/text_table.h"

namespace {

TextTable PortTable() {
    TextTable table({{"By port", 0}, {"runs", 0}, {"failed", 2}, {"not started", 1}});
    table.AddRow({u8"bench-1  /dev/ttyUSB0  0403:6001 A12345 @1-1.1", "120", "3", "0"});
    table.AddRow({u8"стенд-2  COM3", "7", "0", "1"});
    return table;
}

TEST(TextTable, FiguresGoFirstThenTheLabelIsCut) {
    const struct {
        int columns;
        std::vector<std::string> lines;
    } cases[] = {
        {80,
         {"By port                                         runs  failed  not started",
          "bench-1  /dev/ttyUSB0  0403:6001 A12345 @1-1.1   120       3            0",
          u8"стенд-2  COM3                                      7       0            1"}},
        {62,
         {"By port                                         runs  failed",
          "bench-1  /dev/ttyUSB0  0403:6001 A12345 @1-1.1   120       3",
          u8"стенд-2  COM3                                      7       0"}},
        {40,
         {"By port                             runs", "bench-1  /dev/ttyUSB0  0403:6001 A   120",
          u8"стенд-2  COM3                          7"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PortTable().Lines(c.columns), c.lines) << c.columns;
    }
    for (int columns = 1; columns <= 90; ++columns) {
        for (const std::string& line : PortTable().Lines(columns)) {
            EXPECT_LE(DisplayColumns(line), columns) << line;
        }
    }
}

}  // namespace
