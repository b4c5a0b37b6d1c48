/*
 * Tries out a findings string without a scene and writes one report line for each record it
 * reaches. CheckFindings cuts the string into records, reads each into a typed command, prints its
 * values and passes it to StaticCheck; the first record that fails either step ends the walk.
 * Lines and reason are put together from raw text and escaped once, at the very end, because a
 * second pass would double the backslashes of the first.
 */
#include "scene/FindingsCheck.h"

#include "engine/core/CharConv.h"
#include "scene/Findings.h"

#include <charconv>
#include <cstdio>

namespace sarnevo {

namespace {
// The order of the tests matters for bool: std::to_string would accept it too, but would print 1
// or 0.
std::string Describe(const FieldValue& v) {
    return std::visit(
        [](const auto& x) -> std::string {
            using X = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<X, std::string>)
                return "\"" + x + "\"";
            else if constexpr (std::is_same_v<X, bool>)
                return x ? "true" : "false";
            else if constexpr (std::is_same_v<X, float>) {
                // With a decimal point whatever the process locale, as the strings are written.
                char b[32];
                const auto r = engine::ToChars(b, b + sizeof b, x, 6);
                // The end pointer sets the length, so no terminating zero is needed in b.
                return std::string(b, r.ptr);
            } else
                return std::to_string(x);
        },
        v);
}

// The limit counts bytes, not characters, and the ellipsis comes on top of it.
std::string Shorten(std::string_view s) {
    if (s.size() <= 40) return std::string(s);
    size_t keep = 40;
    // s[keep] is the first byte dropped. If it continues a character, the cut moves back to that
    // character's start: with "ä" in bytes 39 and 40, keep falls to 39 and the whole letter goes.
    while (keep > 0 && (static_cast<unsigned char>(s[keep]) & 0xC0) == 0x80)
        --keep; // not inside a UTF-8 sequence
    return std::string(s.substr(0, keep)) + "…";
}

// Length of the well-formed UTF-8 sequence at the start of s, or 0.
size_t Utf8Sequence(std::string_view s) {
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    // Reads the first byte unchecked, so s must not be empty.
    const unsigned char c = b(0);
    size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    // A sequence cut off by the end of the text gives 0, which also keeps the reads of b(i) below
    // inside s.
    if (n == 0 || s.size() < n) return 0;
    for (size_t i = 1; i < n; ++i)
        if ((b(i) & 0xC0) != 0x80) return 0;
    // No overlong or surrogate forms, nothing above U+10FFFF.
    if ((c == 0xE0 && b(1) < 0xA0) || (c == 0xED && b(1) >= 0xA0) || (c == 0xF0 && b(1) < 0x90) ||
        (c == 0xF4 && b(1) >= 0x90))
        return 0;
    return n;
}
} // namespace

std::string EscapeForTerminal(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    auto hex = [&](unsigned char c) {
        static const char digits[] = "0123456789abcdef";
        out += "\\x";
        out += digits[c >> 4];
        out += digits[c & 15];
    };
    for (size_t i = 0; i < s.size();) {
        // Unsigned, because a plain char may be negative above 0x7F and would break the range
        // tests and the digit lookup in hex.
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // Doubling the backslash keeps typed text apart from escapes: a literal \x1b shows as
        // \\x1b, the control byte as \x1b.
        if (c == '\\') {
            out += "\\\\";
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            hex(c);
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else if (const size_t n = Utf8Sequence(s.substr(i));
                   n > 0 && !(n == 2 && c == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0)) {
            out.append(s.substr(i, n)); // printable text; the C1 controls U+0080–U+009F are escaped
            i += n;
        } else {
            hex(c); // a C1 control or a byte that is no UTF-8: each byte escaped
            ++i;
            // Takes both bytes of a C1 control in one step: U+0085, stored as C2 85, becomes
            // \xc2\x85.
            if (c == 0xC2 && i < s.size()) {
                hex(static_cast<unsigned char>(s[i]));
                ++i;
            }
        }
    }
    return out;
}

FindingsCheckResult CheckFindings(std::string_view findings) {
    FindingsCheckResult r;
    const CutResult cut = CutRecords(findings);
    for (size_t i = 0; i < cut.records.size(); ++i) {
        const std::string idx = "record " + std::to_string(i) + ": ";
        auto read = ReadRecord(cut.records[i]);
        // No typed command exists here, so the line shows the shortened raw record instead of name
        // and values.
        if (auto* f = std::get_if<FieldFailure>(&read)) {
            r.ok = false;
            r.stopRecord = static_cast<int>(i);
            r.reason = "field " + std::to_string(f->field) + " " + f->reason;
            r.report.push_back(idx + Shorten(cut.records[i]) + " -> stops: " + r.reason);
            break;
        }
        const auto& c = std::get<FindingsCommand>(read);
        std::string line = idx + std::to_string(c.number) + " " + std::string(CommandName(c.number));
        if (!IsKnownCommand(c.number)) line += " (unknown command number, no effect)";
        for (const auto& a : c.args) {
            // Two appends: " " + Describe(a) trips GCC 12's false -Wrestrict at -O2.
            line += ' ';
            line += Describe(a);
        }
        if (c.number == 4) {
            int painted = 0;
            // Counts every nonzero cell, negative values included.
            for (auto& col : c.matrix)
                for (int v : col)
                    painted += v != 0;
            line += " grid: " + std::to_string(painted) + " cells set";
        }
        if (auto why = StaticCheck(c)) {
            r.ok = false;
            r.stopRecord = static_cast<int>(i);
            r.reason = *why;
            r.report.push_back(line + " -> stops: " + *why);
            break;
        }
        r.report.push_back(line);
        // Reached only by records that pass both steps, so after a stop records equals stopRecord:
        // if the third record fails, both are 2.
        ++r.records;
    }
    // The remainder is mentioned only when no record stopped the walk. An empty string passes with
    // "ok: 0 records".
    if (r.ok) {
        if (cut.endedByEmptyRecord)
            r.report.push_back("note: an empty record ends the string; " + std::to_string(cut.rest.size()) +
                               " characters after it are not executed");
        else if (!cut.rest.empty())
            r.report.push_back("note: text after the last record separator is not executed: " +
                               Shorten(cut.rest));
        r.report.push_back("ok: " + std::to_string(r.records) + " records");
    } else {
        r.report.push_back("stop: record " + std::to_string(r.stopRecord) + ": " + r.reason);
    }
    // The report is read on a terminal: what came from the string cannot cut a line or send codes.
    for (auto& line : r.report)
        line = EscapeForTerminal(line);
    // Escaped only now because the stop lines above embed the raw reason and were escaped as a
    // whole.
    r.reason = EscapeForTerminal(r.reason);
    return r;
}

} // namespace sarnevo
