#include "scene/Findings.h"

#include "scene/Definitions.h"
#include "scene/NumberReader.h"

namespace sarnevo {

CutResult CutRecords(std::string_view s) {
    CutResult r;
    for (;;) {
        const size_t p = s.find("||");
        if (p == std::string_view::npos || p == 0) {
            r.endedByEmptyRecord = p == 0;
            break;
        }
        r.records.push_back(s.substr(0, p));
        s.remove_prefix(p + 2);
    }
    r.rest = s;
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
    case T::Text: return "text";
    case T::Int: return "int";
    case T::Real: return "real";
    case T::Flag: return "flag";
    }
    return "?";
}

std::optional<FieldValue> ReadField(std::string_view text, FieldType t, const engine::NumberFormat& fmt) {
    switch (t) {
    case T::Text: return FieldValue(std::string(text));
    case T::Int:
        if (auto v = ReadInt(text)) return FieldValue(*v);
        return std::nullopt;
    case T::Flag:
        if (auto v = ReadInt(text)) return FieldValue(*v == 1);
        return std::nullopt;
    case T::Real:
        if (auto v = ReadReal(text, fmt)) return FieldValue(*v);
        return std::nullopt;
    }
    return std::nullopt;
}

FieldFailure Fail(int field, std::string why) { return {field, std::move(why)}; }

std::string Quote(std::string_view s) {
    constexpr size_t kMax = 24;
    std::string q(s.substr(0, kMax));
    if (s.size() > kMax) q += "…";
    return "'" + q + "'";
}
} // namespace

std::string_view CommandName(int n) { return IsKnownCommand(n) ? Table()[static_cast<size_t>(n)].name : "ignored"; }

const std::vector<FieldType>& CommandFields(int n) {
    static const std::vector<FieldType> none;
    return IsKnownCommand(n) ? Table()[static_cast<size_t>(n)].fields : none;
}

bool IsKnownCommand(int n) { return n >= 0 && n < static_cast<int>(Table().size()); }

std::variant<FindingsCommand, FieldFailure> ReadRecord(std::string_view record, const engine::NumberFormat& fmt) {
    const auto fields = SplitFields(record);
    FindingsCommand c;
    auto number = ReadInt(fields[0]);
    if (!number) return Fail(0, std::string("command number is not an int: ") + Quote(fields[0]));
    c.number = *number;
    if (!IsKnownCommand(c.number)) return c;
    const auto& types = CommandFields(c.number);
    if (c.number == 4) {
        // The plot grid is read before the tooth, side and action fields.
        for (int i = 4; i < 260; ++i) {
            if (static_cast<size_t>(i) >= fields.size()) return Fail(i, "missing (a plot needs 260 fields)");
            auto v = ReadInt(fields[static_cast<size_t>(i)]);
            if (!v) return Fail(i, "plot cell is not an int: " + Quote(fields[static_cast<size_t>(i)]));
            const int k = i - 4;
            c.matrix[static_cast<size_t>(k % 16)][static_cast<size_t>(k / 16)] = *v;
        }
    }
    c.args.reserve(types.size());
    for (size_t i = 0; i < types.size(); ++i) {
        const size_t f = i + 1;
        if (f >= fields.size()) return Fail(static_cast<int>(f), "missing");
        auto v = ReadField(fields[f], types[i], fmt);
        if (!v) return Fail(static_cast<int>(f), std::string("not a ") + TypeName(types[i]) + ": " + Quote(fields[f]));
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
    case 2: case 14: case 15: case 17: case 21: return tooth(0);
    case 3:
        if (auto e = tooth(0)) return e;
        return tooth(1);
    case 4: {
        if (auto e = tooth(0)) return e;
        const int p = c.Int(1);
        const bool side = (p >= 0 && p <= 4) || p == BP_Vorne || p == BP_Hinten || p == BP_Innen || p == BP_Aussen ||
                          p == BP_Oben;
        if (!side) return "field 2: " + std::to_string(p) + " is not a tooth side";
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

} // namespace sarnevo
