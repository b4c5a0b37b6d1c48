#include "scene/FindingsCheck.h"

#include "scene/Findings.h"

#include <cstdio>

namespace sarnevo {

namespace {
std::string Describe(const FieldValue& v) {
    return std::visit(
        [](const auto& x) -> std::string {
            using X = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<X, std::string>)
                return "\"" + x + "\"";
            else if constexpr (std::is_same_v<X, bool>)
                return x ? "true" : "false";
            else if constexpr (std::is_same_v<X, float>) {
                char b[32];
                std::snprintf(b, sizeof b, "%g", static_cast<double>(x));
                return b;
            } else
                return std::to_string(x);
        },
        v);
}

std::string Shorten(std::string_view s) {
    if (s.size() <= 40) return std::string(s);
    return std::string(s.substr(0, 40)) + "…";
}
} // namespace

FindingsCheckResult CheckFindings(std::string_view findings) {
    return CheckFindings(findings, engine::Application::numberFormat());
}

FindingsCheckResult CheckFindings(std::string_view findings, const engine::NumberFormat& fmt) {
    FindingsCheckResult r;
    const CutResult cut = CutRecords(findings);
    for (size_t i = 0; i < cut.records.size(); ++i) {
        const std::string idx = "record " + std::to_string(i) + ": ";
        auto read = ReadRecord(cut.records[i], fmt);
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
        ++r.records;
    }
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
    return r;
}

} // namespace sarnevo
