// The findings check and the scene model agree: a string that the check calls ok runs to its end on
// the head scene. Random strings built from the command table, with field values in and around every
// enumeration of the tooth catalogue.
#include "scene/Findings.h"
#include "scene/FindingsCheck.h"
#include "tests/scene/HeadScene.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

namespace sarnevo {
namespace {

// Adds nothing to the shared fixture; the derived class gives these tests a suite name of their
// own while they keep its one scene load.
class FindingsAgreement : public test::HeadSceneTest {};

struct Generator {
    // The seed is fixed, so a failing string comes up again on the next run with the same standard
    // library.
    std::mt19937 rng{20261225};

    // Both bounds are inclusive, hence n - 1. n must be at least 1: for 0 the subtraction wraps to
    // the largest size_t.
    size_t Below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); }
    template <class T> const T& Pick(const std::vector<T>& v) { return v[Below(v.size())]; }

    std::string Tooth() {
        static const std::vector<std::string> teeth = {"11", "13", "14", "16", "18", "21", "24",
                                                       "26", "27", "28", "31", "32", "35", "36",
                                                       "38", "41", "42", "46", "48"};
        static const std::vector<std::string> others = {"51", "19", "10", "09", "1", "123", "x", ""};
        // Five draws in six take the first list, the sixth one of the odd strings.
        return Below(6) ? Pick(teeth) : Pick(others);
    }
    std::string Text() {
        static const std::vector<std::string> t = {"gaumen_03",   "gaumen_10", "gaumen_05", "bind_mesial",
                                                   "bind_distal", "Frau",      "Default",   "MainCamera",
                                                   "Karies",      "Zahn @ 11", "Hair"};
        return Below(3) ? Tooth() : Pick(t);
    }
    std::string Int() {
        static const std::vector<int> letters = {97, 102, 104, 105, 111, 117, 118};
        static const std::vector<int> far = {INT_MIN, INT_MAX, -1000, 1000, 256, 257, 512, 100000};
        // Out of 20 draws, 3 give a letter code, 2 a far value and 14 the default. Case 5 gives a
        // non-number one time in three and otherwise falls through to the default.
        switch (Below(20)) {
        case 0:
        case 1:
        case 2:
            return std::to_string(Pick(letters));
        case 3:
        case 4:
            return std::to_string(Pick(far));
        case 5:
            if (Below(3) == 0) return Below(2) ? "x" : "";
            [[fallthrough]];
        default:
            return std::to_string(static_cast<int>(Below(52)) - 3); // -3 … 48
        }
    }
    std::string Real() {
        static const std::vector<std::string> r = {"-1",      "0",  "0.5", "1",    "2", "1e38",
                                                   "-3.4e38", "90", "-1",  "0.25", "x"};
        return Pick(r);
    }
    std::string Field(FieldType t) {
        switch (t) {
        case FieldType::Text:
            return Text();
        case FieldType::Real:
            return Real();
        default:
            return Int();
        }
    }
    std::string Record() {
        static const std::vector<int> unknown = {22, -1, 99};
        const int n = Below(10) ? static_cast<int>(Below(22)) : Pick(unknown);
        std::string r = std::to_string(n);
        const auto& types = CommandFields(n);
        for (size_t i = 0; i < types.size(); ++i) {
            // Drawn anew before each field, so records with many fields are cut short more often.
            if (Below(40) == 0) break; // a record that is too short
            r += "|" + Field(types[i]);
        }
        // Command 4 carries 256 further values, appended even when the loop above broke off early.
        // Each is 0 seven times in eight; of the rest, five in six are 0 to 3 and one is 300, so a
        // record holds about five 300s (256 / 48).
        if (n == 4)
            for (int i = 0; i < 256; ++i)
                r += "|" + std::to_string(Below(8) ? 0 : Below(6) ? static_cast<int>(Below(4)) : 300);
        return r;
    }
    std::string Findings() {
        std::string s;
        const size_t records = 1 + Below(4);
        // The separator also follows the last record.
        for (size_t i = 0; i < records; ++i)
            s += Record() + "||";
        return s;
    }
};

TEST_F(FindingsAgreement, WhatTheCheckCallsOkRunsToItsEndOnTheScene) {
    Generator gen;
    int ok = 0, stopped = 0;
    for (int n = 0; n < 600; ++n) {
        const std::string s = gen.Findings();
        const FindingsCheckResult check = CheckFindings(s);
        // Rejected strings are shown too, and nothing is reset in between, so each string meets
        // the scene as the previous one left it. Only the check's ok is held against the scene; a
        // rejected string may run through.
        test::ShowFindings(itf(), s);
        if (!check.ok) {
            ++stopped;
            continue;
        }
        ++ok;
        EXPECT_FALSE(itf().iLastStoppedAt.has_value())
            << s << "\n  the check says ok; the scene model stops at record "
            << itf().iLastStoppedAt.value_or(-1) << ": " << itf().sLastStopReason;
    }
    // Both outcomes are well represented, or the comparison says little.
    EXPECT_GT(ok, 150);
    EXPECT_GT(stopped, 150);
}

} // namespace
} // namespace sarnevo
