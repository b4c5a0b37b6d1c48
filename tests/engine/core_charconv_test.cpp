// The float text fallback (used where the standard library lacks float from_chars/to_chars) gives
// the standard library's results: the same value, the same end pointer, the same error, the same text.
#include "engine/core/CharConv.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {
// Without a standard float to_chars the comparisons against the library drop out, and only the
// stated results and the write-then-read round trip remain. The reading test gives each string to
// both parsers and compares stop position, error and bits. The writing test turns floats into text
// through the two helpers here and then parses the fallback's text back. A failed conversion
// becomes "<error>" in both helpers, so one string comparison covers text and error together.
std::string Fallback(float v) {
    char buf[64];
    auto [end, ec] = engine::ToCharsFallback(buf, buf + sizeof buf, v);
    // The text is cut at the returned end pointer because to_chars writes no terminating null.
    return ec == std::errc() ? std::string(buf, end) : "<error>";
}
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
std::string Standard(float v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : "<error>";
}
#endif
} // namespace

// Where the library lacks the functions, the loop only runs the float parser over the inputs, and
// the two results after it are the only expectations.
TEST(CharConv, ReadsLikeTheStandardLibrary) {
    // Many inputs test where parsing stops: "12,5" ends at the comma, "1e+" ends after the 1
    // because the exponent has no digits, and "0x1p3" reads just the 0. from_chars takes neither a
    // leading plus nor a leading space, so "+1" and " 1" are errors. 16777217 is 2^24 + 1, halfway
    // between two floats, and must round to the even one, 16777216.
    const std::vector<std::string> inputs = {"0",
                                             "-0",
                                             "1",
                                             "-1",
                                             "0.5",
                                             ".5",
                                             "5.",
                                             "1.25",
                                             "12,5",
                                             "3.14159265358979",
                                             "1e10",
                                             "1E-3",
                                             "2.5e+3",
                                             "1e",
                                             "1e+",
                                             "1e-x",
                                             "7e2.5",
                                             "0.1",
                                             "0.30000001",
                                             "16777217",
                                             "340282346638528859811704183484516925440",
                                             "3.4028236e38",
                                             "1e39",
                                             "-1e39",
                                             "1e-40",
                                             "1.4e-45",
                                             "1e-46",
                                             "1e-50",
                                             "0e-50",
                                             "0.000000000000000000000000000000000000000000000001",
                                             "inf",
                                             "-INF",
                                             "Infinity",
                                             "infin",
                                             "nan",
                                             "NaN(123)",
                                             "nan(",
                                             "+1",
                                             " 1",
                                             "",
                                             "-",
                                             ".",
                                             "e5",
                                             "x",
                                             "0x1p3",
                                             "00012.3400",
                                             "1.17549435e-38",
                                             "4.9406564584124654e-324"};
    for (const std::string& s : inputs) {
        SCOPED_TRACE("input \"" + s + "\"");
        // Both results start at 42, so when a failed parse leaves the library's value alone, the
        // bit comparison also catches a fallback that writes to its own.
        float fb = 42.0f;
        const auto rf = engine::FromCharsFallback(s.data(), s.data() + s.size(), fb);
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
        float st = 42.0f;
        const auto rs = std::from_chars(s.data(), s.data() + s.size(), st);
        EXPECT_EQ(rf.ptr - s.data(), rs.ptr - s.data());
        EXPECT_EQ(rf.ec, rs.ec);
        // NaN never equals itself and its bits may vary, so it is tested by kind. Everything else
        // is compared by bits, which also tells -0 from 0.
        if (std::isnan(st))
            EXPECT_TRUE(std::isnan(fb));
        else
            EXPECT_EQ(std::bit_cast<uint32_t>(fb), std::bit_cast<uint32_t>(st)) << fb << " vs " << st;
        // The same strings have other limits as double: 1e39 overflows a float but fits here.
        double db = 42, ds = 42;
        const auto rdb = engine::FromCharsFallback(s.data(), s.data() + s.size(), db);
        const auto rds = std::from_chars(s.data(), s.data() + s.size(), ds);
        EXPECT_EQ(rdb.ptr - s.data(), rds.ptr - s.data());
        EXPECT_EQ(rdb.ec, rds.ec);
        if (!std::isnan(ds)) {
            EXPECT_EQ(std::bit_cast<uint64_t>(db), std::bit_cast<uint64_t>(ds));
        }
#endif
    }
    // Independent of the standard library: a few results stated outright.
    float v = 0;
    const std::string bad = "x1";
    EXPECT_EQ(engine::FromCharsFallback(bad.data(), bad.data() + bad.size(), v).ec,
              std::errc::invalid_argument);
    // The number ends before the unit: "2.5e3" is five characters, so the end pointer must stand
    // on the first m.
    const std::string s = "2.5e3mm";
    auto r = engine::FromCharsFallback(s.data(), s.data() + s.size(), v);
    EXPECT_EQ(v, 2500.0f);
    EXPECT_EQ(r.ptr, s.data() + 5);
}

TEST(CharConv, WritesTheShortestTextLikeTheStandardLibrary) {
    // Plain to_chars picks the shorter of fixed and scientific form, and fixed on a tie: 0.0001
    // becomes "1e-04" (5 characters against 6), while 0.001 stays fixed at 5 each.
    std::vector<float> values = {1.0f,       -1.0f,        0.5f,     0.1f,          0.2f,
                                 0.3f,       1.0f / 3,     100.0f,   1e7f,          1e8f,
                                 1e10f,      123456789.0f, 1.5e-5f,  0.0001f,       0.001f,
                                 2.5f,       1e-38f,       1e-45f,   3.4028235e38f, 16777216.0f,
                                 8388608.0f, 0.00012345f,  65504.0f, 9.999999e-5f,  1.17549435e-38f,
                                 7.0e-45f};
    // Powers of two, where the interval that reads back is lopsided.
    for (int e = -149; e <= 127; e += 3)
        values.push_back(std::ldexp(1.0f, e));
    std::mt19937 rng(20270103);
    // Drawing bit patterns instead of values spreads the samples evenly over the exponents, tiny
    // ones included. The upper bound is the largest finite float; the next pattern is infinity.
    std::uniform_int_distribution<uint32_t> bits(0, 0x7f7fffffu); // every finite positive float
    for (int i = 0; i < 30000; ++i)
        values.push_back(std::bit_cast<float>(bits(rng)));
    for (float v : values) {
        const std::string fb = Fallback(v);
        SCOPED_TRACE("value bits " + std::to_string(std::bit_cast<uint32_t>(v)) + " -> " + fb);
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
        ASSERT_EQ(fb, Standard(v));
#endif
        // Reading back shows that the text identifies exactly this float, though not that it is
        // the shortest such text.
        float back = 0;
        engine::FromCharsFallback(fb.data(), fb.data() + fb.size(), back);
        ASSERT_EQ(std::bit_cast<uint32_t>(back), std::bit_cast<uint32_t>(v));
    }
    // With a precision of 6 the text is rounded, not shortest: 1234567 becomes "1.23457e+06".
    // These values therefore get no round trip.
    for (float v : {0.1f, 1234567.0f, 1e-7f, 100.0f, 0.000123456789f, -2.5f, 1e20f}) {
        char a[32];
        auto [end, ec] = engine::ToCharsFallback(a, a + sizeof a, v, 6);
        ASSERT_EQ(ec, std::errc());
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
        char b[32];
        auto rs = std::to_chars(b, b + sizeof b, v, std::chars_format::general, 6);
        EXPECT_EQ(std::string(a, end), std::string(b, rs.ptr));
#endif
    }
    EXPECT_EQ(Fallback(0.1f), "0.1");
    EXPECT_EQ(Fallback(1e10f), "1e+10");
    EXPECT_EQ(Fallback(-0.0f), "-0");
    EXPECT_EQ(Fallback(INFINITY), "inf");
    // "0.125" needs five characters and only three fit.
    char small[3];
    EXPECT_EQ(engine::ToCharsFallback(small, small + sizeof small, 0.125f).ec, std::errc::value_too_large);
}
