/*
 * Orders and matches UTF-8 texts with two ICU collators held in one static pair: the full one
 * ranks texts, its clone at primary strength compares base letters only. Both comparisons get the
 * pair from For(), which rebuilds it when the system language has changed. Where ICU has no
 * collator or reports an error, they fall back to comparing bytes.
 */
#include "gallery/Collate.h"

#include "engine/core/Log.h"
#include "engine/platform/Application.h"

#include <unicode/coll.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <memory>

namespace sarnevo::Collate {

namespace {
struct Collators {
    std::string language;
    std::unique_ptr<icu::Collator> full, primary;
};

// One pair of collators per device language; made again when the language changes (tests switch it).
Collators& For() {
    static Collators c;
    const std::string language = engine::Application::systemLanguage();
    // A pair without a full collator does not count as made, so the next call tries again.
    if (c.full && c.language == language) return c;
    UErrorCode status = U_ZERO_ERROR;
    c.full.reset(icu::Collator::createInstance(icu::Locale(language.c_str()), status));
    if (U_FAILURE(status) || !c.full) {
        engine::Log::Warning("text order: no collation for \"" + language + "\", using the root order");
        // ICU calls return at once when handed a failed status, so it must be cleared before the
        // second attempt.
        status = U_ZERO_ERROR;
        c.full.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    // The strength is set on a clone because it changes the collator itself, and Compare needs the
    // full strength.
    c.primary.reset(c.full ? c.full->clone() : nullptr);
    if (c.primary) c.primary->setStrength(icu::Collator::PRIMARY);
    c.language = language;
    return c;
}

// Byte length of the first n characters of s (code points with their combining marks).
size_t PrefixBytes(std::string_view s, size_t n) {
    int32_t i = 0;
    const auto len = static_cast<int32_t>(s.size());
    for (size_t k = 0; k < n && i < len; ++k) {
        UChar32 c;
        U8_NEXT(s.data(), i, len, c);
        // Each mark is read through a copy of the index, so the next base letter is not consumed:
        // "A", U+0308, "b" with n = 1 gives 3 bytes.
        while (i < len) {
            int32_t j = i;
            UChar32 mark;
            U8_NEXT(s.data(), j, len, mark);
            if (mark < 0 || u_getCombiningClass(mark) == 0) break;
            i = j;
        }
    }
    return static_cast<size_t>(i);
}

size_t Characters(std::string_view s) {
    size_t n = 0;
    for (size_t at = 0; at < s.size(); ++n)
        at += PrefixBytes(s.substr(at), 1);
    return n;
}
} // namespace

int Compare(std::string_view a, std::string_view b) {
    Collators& c = For();
    if (!c.full) return a.compare(b);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r =
        c.full->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                            icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_FAILURE(status)) return a.compare(b);
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

bool StartsWithLetter(std::string_view s, std::string_view prefix) {
    if (prefix.empty()) return true;
    // Cutting s to the prefix's length in characters turns the prefix test into an equality test:
    // "Ärger" against "A" compares "Ä" with "A".
    const std::string_view head = s.substr(0, PrefixBytes(s, Characters(prefix)));
    Collators& c = For();
    if (!c.primary) return head == prefix;
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r =
        c.primary->compareUTF8(icu::StringPiece(head.data(), static_cast<int32_t>(head.size())),
                               icu::StringPiece(prefix.data(), static_cast<int32_t>(prefix.size())), status);
    return U_SUCCESS(status) ? r == UCOL_EQUAL : head == prefix;
}

std::string FirstCharacter(std::string_view s) {
    return std::string(s.substr(0, PrefixBytes(s, 1)));
}

} // namespace sarnevo::Collate
