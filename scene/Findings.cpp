#include "scene/Findings.h"

#include "scene/Definitions.h"
#include "scene/NumberReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace sarnevo {

namespace {
// Position of the first "||" at or after from, or npos. A plain scan: a dense string has tens of
// thousands of single '|', each of which would restart a substring search.
size_t FindSeparator(std::string_view s, size_t from) {
    const char* p = s.data();
    const size_t n = s.size();
    size_t i = from;
    // Eight bytes at a time: mark the '|' bytes, then look for two marks side by side. Windows overlap
    // by one byte so that a pair across two windows is seen too.
    constexpr uint64_t kOnes = 0x0101010101010101ULL, kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    for (; i + 8 <= n; i += 7) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        const uint64_t x = w ^ (kOnes * '|');
        const uint64_t pipes = ~(((x & kLow7) + kLow7) | x | kLow7); // 0x80 in every byte that was '|'
        const uint64_t pairs = pipes & (pipes >> 8);
        if (pairs) return i + static_cast<size_t>(__builtin_ctzll(pairs) / 8);
    }
    for (; i + 1 < n; ++i)
        if (p[i] == '|' && p[i + 1] == '|') return i;
    return std::string_view::npos;
}
} // namespace

CutResult CutRecords(std::string_view s) {
    CutResult r;
    size_t pos = 0;
    for (;;) {
        const size_t p = FindSeparator(s, pos);
        if (p == std::string_view::npos || p == pos) {
            r.endedByEmptyRecord = p == pos;
            break;
        }
        r.records.push_back(s.substr(pos, p - pos));
        pos = p + 2;
    }
    r.rest = s.substr(pos);
    return r;
}

std::vector<std::string_view> SplitFields(std::string_view record) {
    std::vector<std::string_view> f;
    for (;;) {
        const size_t p = record.find('|');
        f.push_back(record.substr(0, p));
        if (p == std::string_view::npos) break;
        record.remove_prefix(p + 1);
    }
    return f;
}

namespace {
using T = FieldType;
struct CommandSpec {
    const char* name;
    std::vector<FieldType> fields;
};
const std::array<CommandSpec, 22>& Table() {
    static const std::array<CommandSpec, 22> t = {{
        {"ConnectObject", {T::Text, T::Text, T::Int, T::Int, T::Real, T::Real, T::Real}},
        {"DyeGums", {T::Int}},
        {"ElevateTooth", {T::Text, T::Int}},
        {"MoveTooth", {T::Text, T::Text}},
        {"PlotTop", {T::Text, T::Int, T::Int}},
        {"SetCameraFocus", {T::Text}},
        {"SetGender", {T::Int}},
        {"SetGumOpacity", {T::Int, T::Real}},
        {"MorphGums", {T::Text, T::Real}},
        {"SetMode", {T::Int}},
        {"SetParamsHead", {T::Real, T::Real, T::Real, T::Real}},
        {"SetShowToothRoots", {T::Flag}},
        {"Show9er", {T::Text, T::Flag}},
        {"ShowET", {T::Int, T::Int}},
        {"ShowObject", {T::Text, T::Int, T::Int, T::Int, T::Real, T::Real, T::Real}},
        {"ShowRoot", {T::Text, T::Int, T::Int, T::Int, T::Real, T::Real, T::Real}},
        {"ShowText", {T::Text, T::Text}},
        {"TipTooth", {T::Text, T::Int, T::Int}},
        {"Hide9er", {}},
        {"HideConnections", {}},
        {"HideET", {}},
        {"HideToothObjects", {T::Text}},
    }};
    return t;
}

const char* TypeName(FieldType t) {
    switch (t) {
    case T::Text:
        return "text";
    case T::Int:
        return "int";
    case T::Real:
        return "real";
    case T::Flag:
        return "flag";
    }
    return "?";
}

std::optional<FieldValue> ReadField(std::string_view text, FieldType t) {
    switch (t) {
    case T::Text:
        return FieldValue(std::string(text));
    case T::Int:
        if (auto v = ReadInt(text)) return FieldValue(*v);
        return std::nullopt;
    case T::Flag:
        if (auto v = ReadInt(text)) return FieldValue(*v == 1);
        return std::nullopt;
    case T::Real:
        if (auto v = ReadReal(text)) return FieldValue(*v);
        return std::nullopt;
    }
    return std::nullopt;
}

FieldFailure Fail(int field, std::string why) {
    return {field, std::move(why)};
}

std::string Quote(std::string_view s) {
    constexpr size_t kMax = 24;
    std::string q(s.substr(0, kMax));
    if (s.size() > kMax) q += "…";
    return "'" + q + "'";
}
} // namespace

std::string_view CommandName(int n) {
    return IsKnownCommand(n) ? Table()[static_cast<size_t>(n)].name : "ignored";
}

const std::vector<FieldType>& CommandFields(int n) {
    static const std::vector<FieldType> none;
    return IsKnownCommand(n) ? Table()[static_cast<size_t>(n)].fields : none;
}

bool IsKnownCommand(int n) {
    return n >= 0 && n < static_cast<int>(Table().size());
}

namespace {
// Walks the fields of a record without collecting them: plot records have 260 fields and are the bulk
// of a dense findings string.
struct FieldCursor {
    std::string_view rest;
    bool more = true;
    std::optional<std::string_view> Next() {
        if (!more) return std::nullopt;
        const size_t p = rest.find('|');
        std::string_view f = rest.substr(0, p);
        if (p == std::string_view::npos)
            more = false;
        else
            rest.remove_prefix(p + 1);
        return f;
    }
};

// The 256 cells of a plot record (fields 4 to 259), read from what follows its command fields in one
// pass over the characters: plot cells are the bulk of a dense findings string. more: whether the record
// goes on after the command fields.
std::optional<FieldFailure> ReadPlotGrid(std::string_view rest, bool more, PlotMatrix& matrix) {
    const char* p = rest.data();
    const char* const e = p + rest.size();
    for (int i = 4; i < 260; ++i) {
        if (!more) return Fail(i, "missing (a plot needs 260 fields)");
        const int k = i - 4;
        // Nearly every cell is one digit followed by the field separator: four such cells fill
        // eight bytes, which are checked and taken apart at once (16-bit lanes, one per cell).
        if (i + 4 <= 260 && e - p >= 8) {
            constexpr uint64_t kOdd = 0xFF00FF00FF00FF00ULL, kEven = 0x00FF00FF00FF00FFULL;
            uint64_t w;
            std::memcpy(&w, p, 8);
            const uint64_t t = (w & kEven) + 0x00D000D000D000D0ULL; // digit d -> 0x0100 + d
            const bool pipes = ((w ^ 0x7C7C7C7C7C7C7C7CULL) & kOdd) == 0;
            const bool digits = (t & kOdd) == 0x0100010001000100ULL &&
                                (((t & kEven) + 0x0076007600760076ULL) & 0x0080008000800080ULL) == 0;
            if (pipes && digits) {
                for (int j = 0; j < 4; ++j) {
                    const int kk = k + j;
                    matrix[static_cast<size_t>(kk & 15)][static_cast<size_t>(kk >> 4)] =
                        static_cast<int>((t >> (16 * j)) & 0xFF);
                }
                p += 8;
                i += 3;
                continue;
            }
        }
        if (e - p >= 2 && static_cast<unsigned>(p[0] - '0') <= 9 && p[1] == '|') {
            matrix[static_cast<size_t>(k & 15)][static_cast<size_t>(k >> 4)] = p[0] - '0';
            p += 2;
            continue;
        }
        const char* q = p;
        const bool neg = q < e && *q == '-';
        if (neg) ++q;
        const char* digits = q;
        unsigned v = 0;
        for (; q < e; ++q) {
            const unsigned d = static_cast<unsigned>(*q - '0');
            if (d > 9) break;
            v = v * 10 + d;
        }
        int cell;
        if (q == digits || q - digits > 9 || (q < e && *q != '|')) {
            // Not a short run of plain digits: white space, '+', long numbers, or no number at all.
            const char* end = std::find(p, e, '|');
            const std::string_view f(p, static_cast<size_t>(end - p));
            auto r = ReadInt(f);
            if (!r) return Fail(i, "plot cell is not an int: " + Quote(f));
            cell = *r;
            q = end;
        } else {
            cell = neg ? -static_cast<int>(v) : static_cast<int>(v);
        }
        matrix[static_cast<size_t>(k & 15)][static_cast<size_t>(k >> 4)] = cell;
        more = q < e;
        p = more ? q + 1 : e;
    }
    return std::nullopt;
}

} // namespace

std::variant<FindingsCommand, FieldFailure> ReadRecord(std::string_view record) {
    FieldCursor cur{record};
    FindingsCommand c;
    const std::string_view head = *cur.Next();
    auto number = ReadInt(head);
    if (!number) return Fail(0, std::string("command number is not an int: ") + Quote(head));
    c.number = *number;
    if (!IsKnownCommand(c.number)) return c;
    const auto& types = CommandFields(c.number);
    std::array<std::string_view, 8> fields{};
    size_t have = 0;
    for (; have < types.size(); ++have) {
        auto f = cur.Next();
        if (!f) break;
        fields[have] = *f;
    }
    if (c.number == 4) {
        // The plot grid is read before the tooth, side and action fields, so a failure names the
        // field the reader stopped at.
        if (auto failure = ReadPlotGrid(cur.rest, cur.more && have == types.size(), c.matrix))
            return *failure;
    }
    c.args.reserve(types.size());
    for (size_t i = 0; i < types.size(); ++i) {
        const size_t f = i + 1;
        if (i >= have) return Fail(static_cast<int>(f), "missing");
        auto v = ReadField(fields[i], types[i]);
        if (!v)
            return Fail(static_cast<int>(f),
                        std::string("not a ") + TypeName(types[i]) + ": " + Quote(fields[i]));
        c.args.push_back(std::move(*v));
    }
    return c;
}

std::optional<std::string> StaticCheck(const FindingsCommand& c) {
    auto tooth = [&](size_t arg) -> std::optional<std::string> {
        const std::string& t = c.Text(arg);
        if (IsToothNumber(t)) return std::nullopt;
        return "field " + std::to_string(arg + 1) + ": '" + t + "' is not a tooth number";
    };
    switch (c.number) {
    case 14: {
        if (auto e = tooth(0)) return e;
        const int kind = c.Int(2);
        if (!IsObjIndex(kind)) return "field 3: " + std::to_string(kind) + " is not a tooth object kind";
        return std::nullopt;
    }
    case 2:
    case 15:
    case 17:
    case 21:
        return tooth(0);
    case 3:
        if (auto e = tooth(0)) return e;
        return tooth(1);
    case 4: {
        if (auto e = tooth(0)) return e;
        const int p = c.Int(1);
        if (!IsSideCode(SideCode(p))) return "field 2: " + std::to_string(p) + " is not a tooth side";
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

} // namespace sarnevo
