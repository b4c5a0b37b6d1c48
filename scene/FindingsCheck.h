// Checks a findings string without a scene: which records would execute, and where and why the
// execution would stop (a record that does not read, or a tooth number, plot side or object kind that
// the scene operations reject).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sarnevo {

struct FindingsCheckResult {
    bool ok = true;
    int records = 0;                 // records that would execute (ignored command numbers included)
    int stopRecord = -1;             // record index (from 0) where execution stops, when !ok
    std::string reason;              // why, when !ok
    std::vector<std::string> report; // one line per record, then the remainder notes, then the verdict
};

// Report lines and reason are printable: control characters (C0, DEL, C1), bytes that are no UTF-8 and
// the backslash are written as \xNN (\\ for the backslash).
FindingsCheckResult CheckFindings(std::string_view findings);

// Text as it can be shown on a terminal, escaped as above.
std::string EscapeForTerminal(std::string_view text);

} // namespace sarnevo
