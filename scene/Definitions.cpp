#include "scene/Definitions.h"

#include "scene/ObjectNames.h"

#include <charconv>

namespace sarnevo {

const std::array<std::string, BOI_NumberOfEntries> Definitions::ObjString = [] {
    static_assert(kObjectSuffixes.size() == BOI_NumberOfEntries);
    std::array<std::string, BOI_NumberOfEntries> names;
    for (size_t i = 0; i < names.size(); ++i)
        names[i] = std::string(kObjectSuffixes[i]);
    return names;
}();

const std::string& Definitions::GetObjNameByObjIndex(int i) {
    // Checked before the cast, which would turn a negative kind into a huge index.
    if (!IsObjIndex(i)) throw SceneError("no object kind " + std::to_string(i));
    return ObjString[static_cast<size_t>(i)];
}

std::string GetFDIForIndex(int iIndex) {
    // Written with to_chars: GCC 12 at -O2 reports a false -Wrestrict (a memcpy of 2^63 bytes) for the
    // string concatenations this used to be.
    const int quadrant = iIndex <= 7 ? 1 : (iIndex - 8) / 8 + 2;
    // Slot 19 gives quadrant 11 / 8 + 2 = 3 and position 11 % 8 + 1 = 4, so "34". The range is not
    // checked: slot 32 gives "51".
    const int position = iIndex <= 7 ? iIndex + 1 : (iIndex - 8) % 8 + 1;
    char buf[24];
    char* end = std::to_chars(buf, buf + sizeof buf / 2, quadrant).ptr;
    end = std::to_chars(end, buf + sizeof buf, position).ptr;
    // to_chars writes no terminating zero, so the length comes from end.
    return std::string(buf, end);
}

static bool IsDigit(char c) {
    // A plain comparison also copes with negative char values, which std::isdigit must not be
    // given.
    return c >= '0' && c <= '9';
}

int GetIndexForFDI(std::string_view s) {
    // Only two-digit numbers name teeth; a longer text such as "123" would otherwise land on the
    // slot of an unrelated tooth.
    if (s.size() != 2 || !IsDigit(s[0]) || !IsDigit(s[1]))
        throw SceneError("'" + std::string(s) + "' is not a tooth number");
    const int n = s[1] - '0';
    switch (s[0]) {
    case '1':
        return n - 1;
    // Each quadrant starts 8 slots after the one before: "21" gives 1 + 7 = 8, "31" gives 1 + 15 =
    // 16.
    case '2':
        return n + 7;
    case '3':
        return n + 15;
    case '4':
        return n + 23;
    default:
        return n - 9;
    }
}

bool IsToothNumber(std::string_view s) {
    // The size test comes first, so a shorter text is never indexed past its end.
    return s.size() == 2 && s[0] >= '1' && s[0] <= '4' && s[1] >= '1' && s[1] <= '8';
}

int RequireSlot(std::string_view s) {
    // "10" and "19" pass the formula with a slot of a neighbouring quadrant; they are no teeth either.
    if (!IsToothNumber(s)) throw SceneError("'" + std::string(s) + "' is not one of the 32 tooth numbers");
    return GetIndexForFDI(s);
}

bool IsBackTooth(int i) {
    // Slots count from 0, so remainder 5 is position 6: slot 13 ("26") leaves 5 and qualifies.
    return i >= 0 && i % 8 >= 5;
}

bool IsObjIndex(int i) {
    // BOI_NumberOfEntries is the count, not a kind, so 47 itself is refused.
    return i >= 0 && i < BOI_NumberOfEntries;
}

int SideCode(int iPos) {
    switch (iPos) {
    case BP_Vorne:
        return 0;
    case BP_Hinten:
        return 1;
    case BP_Innen:
        return 2;
    case BP_Aussen:
        return 3;
    case BP_Oben:
        return 4;
    default:
        // The letters lie far above 0–4, so the two ranges cannot clash: 2 stays 2, while 'u'
        // stays 117 and then fails IsSideCode.
        return iPos;
    }
}

bool IsSideCode(int iSide) {
    return iSide >= 0 && iSide <= 4;
}

} // namespace sarnevo
