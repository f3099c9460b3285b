// Recorded texts and messages as a person is shown them, and the report's JSON: no byte of a
// record or a file's name can steer a terminal or turn a text round.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "records/json_text.h"
#include "report/printable_text.h"

namespace {

TEST(PrintableText, NoControlReachesTheReader) {
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"bench-1", "bench-1"},
        {"a\x1b]0;title\x07z", "a ]0;title z"},
        {"a\r\nz", "a  z"},
        {"a\xc2\x9b"
         "2Jz",
         "a 2Jz"},
        {"\xd0\x96\xc2\xa0x", "\xd0\x96\xc2\xa0x"},   // Ж and a no-break space stay
        {"txt.\xe2\x80\xaegpj.exe", "txt. gpj.exe"},  // U+202E, right-to-left override
        {"\xe2\x80\xaa\xe2\x80\xac\xe2\x81\xa6\xe2\x81\xa9", "    "},
        {"\xe2\x80\xa9|\xe2\x81\xaa", "\xe2\x80\xa9|\xe2\x81\xaa"},  // neighbours, not controls
        {"\xff\xfe", "??"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PrintableLine(c.text), c.shown) << c.text;
    }
    EXPECT_EQ(PrintableLines("cannot read 'a\x1b[2J'\n\ncannot read 'b'"),
              "cannot read 'a [2J'\n\ncannot read 'b'");
}

// JSON carries C1 controls escaped, so that a terminal showing it takes none of them for
// CSI; the value reads back the same.
TEST(JsonText, CarriesC1ControlsEscaped) {
    const nlohmann::json value = {{"host",
                                   "\xc2\x9b"
                                   "2J\xc2\x85x\xc2\xa0\xd0\x96"}};
    const std::string text = JsonText(value);
    EXPECT_EQ(text, "{\"host\":\"\\u009b2J\\u0085x\xc2\xa0\xd0\x96\"}");
    EXPECT_EQ(nlohmann::json::parse(text), value);
}

}  // namespace
