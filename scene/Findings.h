// Findings strings: records each followed by "||", fields separated by "|", field 0 the command
// number. This file cuts and reads them into typed commands; FindingsRun.cpp executes them on the
// scene model.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sarnevo {

using PlotMatrix = std::array<std::array<int, 16>, 16>; // [a][b]; field 4 + 16·b + a holds [a][b]

enum class FieldType { Text, Int, Real, Flag };
using FieldValue = std::variant<std::string, int, float, bool>;

struct FindingsCommand {
    int number = 0;               // field 0
    std::vector<FieldValue> args; // the command's fields 1, 2, … in table order
    PlotMatrix matrix{};          // command 4 only
    const std::string& Text(size_t i) const { return std::get<std::string>(args.at(i)); }
    int Int(size_t i) const { return std::get<int>(args.at(i)); }
    float Real(size_t i) const { return std::get<float>(args.at(i)); }
    bool Flag(size_t i) const { return std::get<bool>(args.at(i)); }
};

// Why a record cannot be read.
struct FieldFailure {
    int field = 0;      // field number within the record
    std::string reason; // "missing", "not an int: 'x'", …
};

// Only text followed by "||" forms a record; an empty record ends the string. The remainder (text
// after the last separator, or everything from an empty record on) is returned in `rest`.
struct CutResult {
    std::vector<std::string_view> records;
    std::string_view rest;
    bool endedByEmptyRecord = false;
};
CutResult CutRecords(std::string_view findings);

std::vector<std::string_view> SplitFields(std::string_view record);

// Command names for diagnostics ("ShowObject"); "ignored" for numbers outside the table.
std::string_view CommandName(int number);
// Field types of a known command in field order 1, 2, …; empty for commands without fields.
const std::vector<FieldType>& CommandFields(int number);
bool IsKnownCommand(int number);

// Reads one record. A record whose command number is outside 0–21 reads as that number with no
// arguments (it is ignored when executed). Fields are read in ascending order, except for command 4:
// the 256 matrix fields first, then fields 1–3, so a failure names the field the reader stopped at.
std::variant<FindingsCommand, FieldFailure> ReadRecord(std::string_view record);

// Checks that do not need the scene: the field values that the scene operations reject (tooth numbers
// that operations use as table slots, plot sides, object kinds), judged with the same catalogue
// functions the operations use. Returns the reason execution would stop, if it would.
std::optional<std::string> StaticCheck(const FindingsCommand& c);

} // namespace sarnevo
