// The densest findings string of the benchmarks: every tooth hidden, prepared, crowned, root-filled
// and plotted on all five surfaces (288 records, 160 plots). Numbers use the decimal comma: set the
// number format to {",", "."} before showing it.
#pragma once

#include <string>

namespace sarnevo::bench {

inline std::string PlotRecord(const std::string& fdi, int side) {
    std::string r = "4|" + fdi + "|" + std::to_string(side) + "|0";
    for (int i = 4; i < 260; ++i)
        r += (i % 5 == 0) ? "|3" : "|0";
    return r;
}

inline std::string DenseFindings() {
    std::string s = "6|1||";
    for (int q = 1; q <= 4; ++q)
        for (int p = 1; p <= 8; ++p) {
            const std::string t = std::to_string(q) + std::to_string(p);
            s += "21|" + t + "||";
            s += "14|" + t + "|0|3|0|-1|-1|-1||";
            s += "14|" + t + "|0|4|9|0,8|0,6|0,1||";
            s += "15|" + t + "|105|1|0|0|0,501961|0||";
            for (int side : {118, 104, 105, 97, 111})
                s += PlotRecord(t, side) + "||";
        }
    return s;
}

} // namespace sarnevo::bench
