#include "scene/Findings.h"
#include "scene/FindingsCheck.h"
#include "scene/NumberReader.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sarnevo;

namespace {
std::vector<std::string> Records(std::string_view s) {
    std::vector<std::string> out;
    for (auto r : CutRecords(s).records)
        out.emplace_back(r);
    return out;
}

std::string PlotRecord(int fields, const std::string& head = "4|16|111|0") {
    std::string r = head;
    for (int i = 4; i < fields; ++i)
        r += "|" + std::to_string(i % 3 == 0 ? 1 : 0);
    return r;
}
} // namespace

TEST(FindingsFormat, RecordCutting) {
    struct Case {
        const char* text;
        std::vector<std::string> records;
        bool emptyRecord;
    };
    const Case cases[] = {
        {"", {}, false},
        {"6|1", {}, false}, // no separator: no record
        {"6|1||", {"6|1"}, false},
        {"||6|1||", {}, true},                   // an empty record first ends everything
        {"6|1||||9|2||", {"6|1"}, true},         // two separators in a row
        {"6|1||9|2", {"6|1"}, false},            // text after the last separator is dropped
        {"6|1|||9|2||", {"6|1", "|9|2"}, false}, // "|||": the record ends at the first "||"
        {"a||b||c||", {"a", "b", "c"}, false},
    };
    for (const auto& c : cases) {
        const auto cut = CutRecords(c.text);
        EXPECT_EQ(Records(c.text), c.records) << c.text;
        EXPECT_EQ(cut.endedByEmptyRecord, c.emptyRecord) << c.text;
    }
    EXPECT_EQ(SplitFields("14|27||x").size(), 4u);
    EXPECT_EQ(SplitFields("").size(), 1u);
}

TEST(FindingsFormat, IntegersAcceptWhiteSpaceAndOneSignOnly) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"0", 0},
        {" 42 ", 42},
        {"-7", -7},
        {"+7", 7},
        {"\t3\n", 3},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"1a", std::nullopt},
        {"1.0", std::nullopt},
        {"1,000", std::nullopt},
        {"--1", std::nullopt},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"99999999999999", std::nullopt},
    };
    for (auto& [text, want] : cases)
        EXPECT_EQ(ReadInt(text), want) << "'" << text << "'";
}

// A string is written once and read on devices of every language: either mark is the decimal
// separator, and digit groups (which would read differently elsewhere) do not read at all.
TEST(FindingsFormat, RealsReadTheSameOnEveryDevice) {
    const std::pair<const char*, std::optional<float>> cases[] = {
        {"0,501961", 0.501961f}, // what a German writer puts
        {"0.501961", 0.501961f}, // what an English writer puts
        {"0,5", 0.5f},
        {"0.5", 0.5f},
        {" -1 ", -1.0f},
        {"\t0,25\n", 0.25f},
        {"+2,5e2", 250.0f},
        {"1E-3", 0.001f},
        {"2.5E+1", 25.0f},
        {",5", 0.5f},
        {"5,", 5.0f},
        {"1,000", 1.0f},           // one mark is a decimal separator, never a thousands group
        {"1.234,5", std::nullopt}, // digit groups
        {"1,234.5", std::nullopt},
        {"1.5.5", std::nullopt},
        {"1,5,5", std::nullopt},
        {"1 000,25", std::nullopt},
        {"1\u202f000,25", std::nullopt},
        {"", std::nullopt},
        {",", std::nullopt},
        {"-", std::nullopt},
        {"e5", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"abc", std::nullopt},
        {"--1", std::nullopt},
        {"1e999", std::nullopt}, // beyond float range
        {"0,5 x", std::nullopt},
    };
    for (const auto& [text, want] : cases) {
        const auto got = ReadReal(text);
        ASSERT_EQ(got.has_value(), want.has_value()) << "'" << text << "'";
        if (got) {
            EXPECT_NEAR(*got, *want, std::fabs(*want) * 1e-6f + 1e-7f) << text;
        }
    }
}

TEST(FindingsFormat, RecordsReadAsTypedCommands) {
    auto read = [](std::string_view r) { return ReadRecord(r); };

    auto show = std::get<FindingsCommand>(read("14|27|0|4|3|1|0|0"));
    EXPECT_EQ(show.number, 14);
    EXPECT_EQ(show.Text(0), "27");
    EXPECT_EQ(show.Int(2), 4);
    EXPECT_EQ(show.Real(4), 1.0f);

    // Flags compare with 1; extra fields are ignored.
    EXPECT_TRUE(std::get<FindingsCommand>(read("11|1")).Flag(0));
    EXPECT_FALSE(std::get<FindingsCommand>(read("11|2|extra|fields")).Flag(0));
    // Unknown numbers read without arguments; field 0 must still be an int.
    EXPECT_EQ(std::get<FindingsCommand>(read("99|x|y")).number, 99);
    EXPECT_EQ(std::get<FindingsCommand>(read("-1")).number, -1);

    struct Bad {
        const char* record;
        int field;
    };
    const Bad bad[] = {
        {"x|1", 0},        {"", 0},      // command number
        {"14|11|0|1", 4},                // too few fields: the first missing one is named
        {"6|", 1},         {"6|one", 1}, // empty and non-numeric ints
        {"7|0|0,5,5", 2},                // a real the locale does not accept
        {"10|0|0|110", 4},
    };
    for (const auto& b : bad) {
        auto r = read(b.record);
        ASSERT_TRUE(std::holds_alternative<FieldFailure>(r)) << b.record;
        EXPECT_EQ(std::get<FieldFailure>(r).field, b.field) << b.record;
    }
}

TEST(FindingsFormat, PlotGridOrderAndFieldCount) {
    // Field 4 + 16*b + a holds [a][b]: the first index runs fastest.
    std::string r = "4|16|111|7";
    for (int i = 4; i < 260; ++i)
        r += "|" + std::to_string(i - 4);
    auto c = std::get<FindingsCommand>(ReadRecord(r + "|999|ignored"));
    EXPECT_EQ(c.matrix[0][0], 0);
    EXPECT_EQ(c.matrix[15][0], 15);
    EXPECT_EQ(c.matrix[0][1], 16);
    EXPECT_EQ(c.matrix[15][15], 255);
    EXPECT_EQ(c.Int(2), 7);

    auto shortRec = ReadRecord(PlotRecord(259));
    ASSERT_TRUE(std::holds_alternative<FieldFailure>(shortRec));
    EXPECT_EQ(std::get<FieldFailure>(shortRec).field, 259);
    EXPECT_TRUE(std::holds_alternative<FindingsCommand>(ReadRecord(PlotRecord(260))));
    // The grid is read first: a bad tooth side is only found once the grid has read.
    auto badSide = ReadRecord(PlotRecord(260, "4|16|side|0"));
    EXPECT_EQ(std::get<FieldFailure>(badSide).field, 2);
    auto badCell = ReadRecord(PlotRecord(260, "4|16|side|0").replace(12, 1, "x"));
    EXPECT_EQ(std::get<FieldFailure>(badCell).field, 4);
}

TEST(FindingsCheck, ReportsWhereAndWhyExecutionStops) {
    struct Case {
        std::string text;
        bool ok;
        int records;
        int stop;
    };
    const Case cases[] = {
        {"6|1||9|0||5|Frau||10|0|0|110|1||21|27||14|27|0|3|0|-1|-1|-1||14|27|0|4|3|1|0|0||", true, 7, -1},
        {"", true, 0, -1},
        {"6|1||99|1||-1||6|0||", true, 4, -1}, // ignored numbers still count as executed records
        {"14|11|0|1||9|2||", false, 0, 0},
        {"6|1||14|51|0|0|0|-1|-1|-1||", false, 1, 1}, // a tooth number without slot
        {"6|1||3|11|19||", false, 1, 1},
        {PlotRecord(260, "4|16|120|0") + "||", false, 0, 0}, // 'x' is no tooth side
        {PlotRecord(260, "4|16|3|0") + "||", true, 1, -1},
        {"6|1||||9|2||", true, 1, -1},
        // Object kinds: the scene model knows 0–46 and stops at any other.
        {"14|11|118|-1|0|0|0|0||6|1||", false, 0, 0},
        {"6|1||14|11|0|46|0|-1|-1|-1||", true, 2, -1},
        {"14|11|0|47|0|-1|-1|-1||", false, 0, 0},
        {"6|1||14|11|0|-2147483648|0|-1|-1|-1||", false, 1, 1},
    };
    for (const auto& c : cases) {
        const auto r = CheckFindings(c.text);
        EXPECT_EQ(r.ok, c.ok) << c.text;
        EXPECT_EQ(r.records, c.records) << c.text;
        EXPECT_EQ(r.stopRecord, c.stop) << c.text;
        ASSERT_FALSE(r.report.empty());
        if (c.ok)
            EXPECT_EQ(r.report.back(), "ok: " + std::to_string(c.records) + " records");
        else
            EXPECT_EQ(r.report.back().rfind("stop: record " + std::to_string(c.stop) + ": ", 0), 0u)
                << r.report.back();
    }
    EXPECT_NE(CheckFindings("6|1||6|0").report.at(1).find("not executed"), std::string::npos);
}

TEST(FindingsCheck, ReportLinesCarryNoControlCharacters) {
    struct Case {
        std::string text;
        std::string shows; // somewhere in the report
    };
    using namespace std::string_literals;
    const Case cases[] = {
        {"16|11|a\0b||"s, "\"a\\x00b\""},                              // a NUL no longer cuts the line
        {"16|11|\x1b[2J\x1b]0;x\x07||", "\"\\x1b[2J\\x1b]0;x\\x07\""}, // escape sequences stay text
        {"16|11|\xC2\x9B"
         "31m||",
         "\\xc2\\x9b31m"},                                             // the one-character CSI
        {"16|11|\xFF\xC3||", "\\xff\\xc3"},                            // no UTF-8
        {"16|11|Zähne 11 \\ 12\t||", "\"Zähne 11 \\\\ 12\\x09\""},     // text stays, backslash doubled
        {"14|1\r|0|0|0|-1|-1|-1||", "'1\\x0d' is not a tooth number"}, // in the reason too
        {"6|1||x\x1b", "not executed: x\\x1b"},                        // and in the remainder
    };
    for (const Case& c : cases) {
        const auto r = CheckFindings(c.text);
        bool shown = false;
        for (const auto& line : r.report) {
            shown |= line.find(c.shows) != std::string::npos;
            for (size_t i = 0; i < line.size(); ++i) {
                const auto b = static_cast<unsigned char>(line[i]);
                EXPECT_FALSE(b < 0x20 || b == 0x7F) << line;
                EXPECT_FALSE(b == 0xC2 && i + 1 < line.size() &&
                             static_cast<unsigned char>(line[i + 1]) < 0xA0)
                    << line;
            }
        }
        EXPECT_TRUE(shown) << c.shows;
        EXPECT_EQ(r.reason.find('\r'), std::string::npos);
    }
}

TEST(FindingsFormat, FastPathsAgreeWithTheRules) {
    // Record cutting against the rule written out plainly, over strings dense in separators.
    auto reference = [](std::string_view s) {
        std::vector<std::string> out;
        for (;;) {
            const size_t p = s.find("||");
            if (p == std::string_view::npos || p == 0) break;
            out.emplace_back(s.substr(0, p));
            s.remove_prefix(p + 2);
        }
        return out;
    };
    uint32_t seed = 12345;
    for (int n = 0; n < 2000; ++n) {
        std::string s;
        const int len = static_cast<int>(seed % 40);
        for (int i = 0; i < len; ++i) {
            seed = seed * 1103515245u + 12345u;
            s += (seed >> 16) % 3 ? '|' : 'a';
        }
        ASSERT_EQ(Records(s), reference(s)) << s;
    }
    // Plot cells of every shape read as ints: multi-digit, signed, padded, last cell without separator.
    std::string r = "4|16|111|0|12|-3| 7 |+5|0";
    for (int i = 9; i < 260; ++i)
        r += "|1";
    auto c = std::get<FindingsCommand>(ReadRecord(r));
    EXPECT_EQ(c.matrix[0][0], 12);
    EXPECT_EQ(c.matrix[1][0], -3);
    EXPECT_EQ(c.matrix[2][0], 7);
    EXPECT_EQ(c.matrix[3][0], 5);
    EXPECT_EQ(c.matrix[4][0], 0);
    EXPECT_EQ(c.matrix[15][15], 1);
    auto big = ReadRecord("4|16|111|0|99999999999" + r.substr(11));
    EXPECT_EQ(std::get<FieldFailure>(big).field, 4);
}

TEST(FindingsFormat, PlotGridReadsLikeFieldByFieldOverRandomCells) {
    // The grid reader takes shortcuts for runs of one-digit cells; compare it with plain field reading.
    const char* shapes[] = {"0",         "7", "10", "-3", " 4", "5 ", "+2",
                            "123456789", "x", "",   "1a", ":",  "/",  "-"};
    uint32_t seed = 99;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int n = 0; n < 300; ++n) {
        std::string r = "4|26|111|0";
        std::vector<std::string> cells;
        // Half of the records hold only cells that read (the first eight shapes), half may hold any.
        const size_t kinds = n % 2 ? 8 : std::size(shapes);
        for (int i = 4; i < 260; ++i) {
            // Mostly single digits, as real plots are, with the odd other shape mixed in.
            cells.emplace_back(next() % 10 < 8 ? std::string(1, static_cast<char>('0' + next() % 10))
                                               : std::string(shapes[next() % kinds]));
            r += "|" + cells.back();
        }
        const auto got = ReadRecord(r);
        int firstBad = -1;
        for (size_t i = 0; i < cells.size() && firstBad < 0; ++i)
            if (!ReadInt(cells[i])) firstBad = static_cast<int>(i) + 4;
        if (firstBad >= 0) {
            ASSERT_TRUE(std::holds_alternative<FieldFailure>(got)) << r;
            EXPECT_EQ(std::get<FieldFailure>(got).field, firstBad) << r;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<FindingsCommand>(got)) << r;
        const auto& m = std::get<FindingsCommand>(got).matrix;
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(m[i % 16][i / 16], *ReadInt(cells[static_cast<size_t>(i)])) << r;
    }
}
