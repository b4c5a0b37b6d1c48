// Bundle -> findings strings. Our own bundles come back record for record (each resource carries its
// record's place); findings from elsewhere are put in a fixed order per tooth. Anything that cannot be
// read is skipped with one log line naming the resource.
#include "fhir/FhirBundle.h"
#include "fhir/FhirCodes.h"
#include "fhir/FhirRecord.h"

#include "scene/Definitions.h"
#include "scene/NumberReader.h"

#include <algorithm>
#include <map>
#include <set>

namespace sarnevo::fhir {

namespace {
using J = nlohmann::json;

// Our resources are about seven levels deep; a resource far deeper is not a findings resource.
constexpr int kMaxDepth = 24;
// Measured against the estimate WithinLimits makes, not against the length of the JSON text; it
// applies to one resource at a time, while kMaxBundleBytes bounds the whole file.
constexpr size_t kMaxResourceBytes = 64u << 10;
constexpr size_t kMaxEntries = 20000;
// Counted in bytes, since IsSafeText compares it with size(); a letter such as "ä" takes two of
// them in UTF-8.
constexpr size_t kMaxText = 100;

// Depth and a size estimate of a value without recursion (a hostile document may nest a million deep).
bool WithinLimits(const J& root, int maxDepth, size_t maxBytes, std::string& why) {
    // Each stack entry holds a pointer into the document and its depth. The root counts as level
    // 1, so a limit of 24 allows 23 levels below the resource itself.
    std::vector<std::pair<const J*, int>> stack{{&root, 1}};
    size_t bytes = 0;
    while (!stack.empty()) {
        auto [v, d] = stack.back();
        stack.pop_back();
        if (d > maxDepth) {
            why = "nested more than " + std::to_string(maxDepth) + " levels deep";
            return false;
        }
        // A flat 8 bytes stands for the value, and string contents and object keys are added to
        // it. {"a":"bc"} comes to 8 for the object, 1 for the key, 8 for the string and 2 for its
        // text: 19.
        bytes += 8;
        if (v->is_string()) bytes += v->get_ref<const std::string&>().size();
        if (v->is_object())
            for (auto it = v->begin(); it != v->end(); ++it) {
                bytes += it.key().size();
                stack.push_back({&it.value(), d + 1});
            }
        else if (v->is_array())
            for (const auto& x : *v)
                stack.push_back({&x, d + 1});
        // Checked after every value taken from the stack, so the walk over a big resource ends
        // early instead of visiting all of it.
        if (bytes > maxBytes) {
            why = "larger than " + std::to_string(maxBytes / 1024) + " KiB";
            return false;
        }
    }
    return true;
}

// Null stands for three cases alike: o is not an object, the key is missing, or its value is not a
// string. Callers can therefore pass any JSON value. The pointer leads into the document and lasts
// only as long as that does.
const std::string* Str(const J& o, const char* key) {
    if (!o.is_object()) return nullptr;
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

// Guards text that ends up in a record or in the title. '|' divides the fields of a record, so a
// name or label holding one would shift the fields after it. Empty text passes; callers that need
// content test for that themselves.
bool IsSafeText(std::string_view s) {
    if (s.size() > kMaxText) return false;
    // The unsigned type matters: with a signed char the bytes of UTF-8 letters would be negative,
    // count as less than 0x20 and be refused.
    for (unsigned char ch : s)
        if (ch < 0x20 || ch == 0x7F || ch == '|') return false;
    return true;
}

// A reason to skip a resource.
struct Skip {
    std::string why;
};

struct Codings {
    std::vector<std::pair<std::string, std::string>> list; // system, code
};

// Keeps the order of the document, on which Read relies when it lets the first matching coding
// decide. An entry lacking a system or a code is left out, and a missing or malformed list gives
// an empty result, so callers need no checks of their own.
Codings CodingsOf(const J& cc) {
    Codings c;
    if (!cc.is_object()) return c;
    auto it = cc.find("coding");
    if (it == cc.end() || !it->is_array()) return c;
    for (const auto& x : *it) {
        const std::string* s = Str(x, "system");
        const std::string* k = Str(x, "code");
        if (s && k) c.list.emplace_back(*s, *k);
    }
    return c;
}

// Our extensions of one resource, by name (the first of each).
std::map<std::string, const J*> Extensions(const J& res) {
    std::map<std::string, const J*> out;
    auto it = res.find("extension");
    if (it == res.end() || !it->is_array()) return out;
    // The part of the URL after the base becomes the key, which is what the ext:: names are
    // compared with. Extensions under other URLs are passed over without a log line.
    const std::string base(kExtensionBase);
    for (const auto& e : *it) {
        const std::string* url = Str(e, "url");
        if (!url || url->rfind(base, 0) != 0) continue;
        // emplace leaves an existing key alone, which makes the first extension of a name win.
        // Only objects get here, because Str found a url in them, so callers may look up their
        // value member directly.
        out.emplace(url->substr(base.size()), &e);
    }
    return out;
}

// Gives log lines a name even for a resource without a usable id: "Condition/c1" with one,
// "Condition (entry 4)" without. Type and id go through IsSafeText because they come from the file
// and are written to the log.
std::string ResourceName(const J& res, size_t entry) {
    const std::string* type = Str(res, "resourceType");
    const std::string* id = Str(res, "id");
    std::string t = type && IsSafeText(*type) ? *type : "resource";
    if (id && IsSafeText(*id)) return t + "/" + *id;
    return t + " (entry " + std::to_string(entry) + ")";
}

// The tooth number of a CodeableConcept, if it names one in either tooth code system.
std::optional<std::string> ToothOf(const J& cc, std::string& bad) {
    // The first valid tooth wins even if an invalid code stood before it; bad then stays set but
    // the result has a value. Callers should look at bad only when nothing is returned, to tell
    // "wrong tooth" from "no tooth named".
    for (const auto& [system, code] : CodingsOf(cc).list)
        if (system == kExTooth || system == kIso3950) {
            if (IsToothNumber(code)) return code;
            bad = code;
        }
    return std::nullopt;
}

// One finding read from a resource.
struct Item {
    // Index into ImportResult::strings: 0 for the examination, 1 for the CarePlan with intent
    // "plan", 2 for the one with intent "option".
    int string = 0;
    // The record's place in its string. Having one marks a finding as our own: it is sorted by
    // this number, is exempt from Conflicts and is cleared only when its own flag says so. Without
    // one the finding counts as coming from elsewhere.
    std::optional<int> order;
    bool clears = false;
    int slot = 99; // tooth slot, 99 for findings without tooth
    int rank = 0;  // order among the findings of one tooth (bundles from elsewhere)
    // Null for view settings, which ReadViews builds without a state; code that looks at the state
    // of an arbitrary item has to test it first.
    const ToothStateCode* state = nullptr;
    FindingsCommand cmd;
    std::string name;
    std::string text;           // the record as written, for duplicates
    std::vector<int> moreSides; // further sides of a surface combination ("MOD"), painted alike
};

// Smaller ranks are written earlier. An object that replaces the tooth gets 1 and other objects 2,
// so the clearing record ImportBundle writes before a replacement comes ahead of the tooth's other
// objects, roots and surfaces instead of after them.
int Rank(const ToothStateCode& s) {
    switch (s.kind) {
    case Kind::GumColour:
        // Below zero on purpose: the gum colour belongs to no tooth, and the sort in ImportBundle
        // moves negative ranks ahead of all teeth, where its slot of 99 would otherwise put it
        // last.
        return -1;
    case Kind::Hidden:
        return 0;
    case Kind::Object:
        return s.replacesTooth ? 1 : 2;
    case Kind::Root:
        return 3;
    case Kind::Plot:
        return 4;
    case Kind::Recession:
        return 5;
    case Kind::Label:
        return 6;
    case Kind::Elevation:
        return 7;
    case Kind::Tip:
        return 8;
    case Kind::Move:
        return 9;
    case Kind::Marker:
        return 10;
    default:
        // Connections and appliances end up here. They normally have no tooth, so slot 99 already
        // places them behind the findings of the teeth.
        return 20;
    }
}

class Reader {
public:
    // The finding of an Observation, Condition or ServiceRequest.
    std::variant<Item, Skip> Read(const J& res, int string) {
        // Works in three stages: find the state from the codes, find the tooth or jaw from
        // bodySite, then read the details and build the command. The first thing that cannot be
        // read ends it with a Skip, so a half-read Item never leaves the method.
        Item it;
        it.string = string;
        const auto exts = Extensions(res);
        // Null when the resource lacks the extension. Throughout this method a missing optional
        // extension means a default, while one that is present but malformed skips the resource
        // instead of being replaced by that default.
        auto ext = [&](std::string_view n) -> const J* {
            auto f = exts.find(std::string(n));
            return f == exts.end() ? nullptr : f->second;
        };
        if (const J* o = ext(ext::kOrder)) {
            auto v = o->find("valueInteger");
            if (v == o->end() || !v->is_number_integer() || v->get<long long>() < 0 ||
                v->get<long long>() > 1'000'000)
                return Skip{"record-order is not a whole number 0–1000000"};
            // The range was tested on the 64-bit value first, so narrowing to int cannot change
            // the number. The other integers below follow the same order.
            it.order = v->get<int>();
        }
        if (const J* c = ext(ext::kClearsTooth)) {
            auto v = c->find("valueBoolean");
            if (v == c->end() || !v->is_boolean()) return Skip{"clears-tooth is not true or false"};
            it.clears = v->get<bool>();
        }

        // What it is: our code first, then the SNOMED CT concepts we know.
        auto codeIt = res.find("code");
        if (codeIt == res.end()) return Skip{"no code"};
        Codings codes = CodingsOf(*codeIt);
        if (const J* t = ext(ext::kToothState)) {
            auto v = t->find("valueCoding");
            if (v != t->end() && v->is_object()) {
                const std::string* s = Str(*v, "system");
                const std::string* k = Str(*v, "code");
                // Put at the front so that a state given in our extension is met before the
                // codings of the code element itself. The code element must still exist, but it
                // may then hold no coding of its own.
                if (s && k) codes.list.insert(codes.list.begin(), {*s, *k});
            }
        }
        if (codes.list.empty()) return Skip{"no coded code"};
        const ToothStateCode* state = nullptr;
        std::string snomed;
        for (const auto& [system, code] : codes.list) {
            if (system == kToothStateSystem) {
                state = FindToothState(code);
                // A code in our own system that we do not know ends the reading, even if a SNOMED
                // CT coding follows; it is not replaced by the broader concept.
                if (!state) return Skip{"unknown code " + system + "|" + Short(code)};
                break;
            }
            // Only the first SNOMED CT code is kept; later ones are not tried when it is unknown.
            if (system == kSnomed && snomed.empty()) snomed = code;
        }
        const bool hasGrid = ext(ext::kGrid) != nullptr;
        int objectMaterial = 0;
        if (!state) {
            if (snomed == kSctCaries.code || snomed == kSctRestoration.code) {
                // With a surface (and no grid) the whole surface is painted; without one the tooth.
                const bool surface = ext(ext::kSurface) != nullptr;
                if (hasGrid || surface) {
                    // A grid without a surface also arrives here and is refused further down,
                    // where Kind::Plot asks for its surface.
                    state = FindToothState(Kind::Plot);
                } else if (snomed == kSctCaries.code) {
                    // Caries without a surface becomes a tooth object in the caries material.
                    // objectMaterial is only the starting value: a material extension on the
                    // resource replaces it.
                    state = FindToothState(Kind::Object, BOI_GesunderZahn);
                    objectMaterial = BMI_Karioes;
                } else {
                    return Skip{"a restoration needs a surface"};
                }
            } else if (snomed == kSctCrown.code) {
                state = FindToothState(Kind::Object, BOI_Krone);
            } else if (snomed == kSctToothAbsent.code) {
                state = FindToothState(Kind::Object, BOI_FehlenderZahn);
            } else if (snomed == kSctRetainedRoot.code) {
                state = FindToothState(Kind::Root, BRA_Wurzelrest);
            } else if (snomed == kSctApicalPeriodontitis.code) {
                state = FindToothState(Kind::Root, BRA_Herd);
            } else if (snomed == kSctGingivalRecession.code) {
                state = FindToothState(Kind::Recession);
            } else {
                // Names just the first coding in the log line, however many the resource carries.
                const auto& [system, code] = codes.list.front();
                return Skip{"unknown code " + Short(system) + "|" + Short(code)};
            }
        }
        if (state->kind == Kind::FindingsPanel) return Skip{"a second examination"};
        it.state = state;
        it.rank = Rank(*state);

        // Where: a tooth, or the jaw of an appliance.
        std::string tooth;
        std::optional<bool> jawUpper;
        std::vector<const J*> sites;
        // In R4 an Observation has a single bodySite, while Condition and ServiceRequest have a
        // list of them. Both forms are gathered into one list of pointers so that the loop below
        // need not tell them apart.
        if (auto b = res.find("bodySite"); b != res.end()) {
            if (b->is_array())
                for (const auto& x : *b)
                    sites.push_back(&x);
            else
                sites.push_back(&*b);
        }
        for (const J* site : sites) {
            std::string bad;
            if (auto t = ToothOf(*site, bad)) {
                // The same tooth may be named again, for instance once per site; two different
                // teeth are refused because a command takes one tooth.
                if (!tooth.empty() && tooth != *t) return Skip{"names more than one tooth"};
                tooth = *t;
            } else if (!bad.empty()) {
                return Skip{"tooth '" + Short(bad) + "' is outside 11–48"};
            }
            for (const auto& [system, code] : CodingsOf(*site).list)
                if (system == kJawSystem)
                    if (auto u = JawFromCode(code)) jawUpper = *u;
        }
        // These three kinds describe a span, a jaw or the whole gum. A tooth is optional for them,
        // and an appliance asks for its jaw later.
        const bool perTooth = state->kind != Kind::Connection && state->kind != Kind::Appliance &&
                              state->kind != Kind::GumColour;
        if (perTooth && tooth.empty())
            return Skip{sites.empty() ? "no bodySite" : "the bodySite names no tooth"};
        // Left at 99 when no tooth was named. Conflicts and the clearing rule for findings from
        // elsewhere both read 99 as "no tooth".
        if (!tooth.empty()) it.slot = GetIndexForFDI(tooth);

        // Details.
        int material = objectMaterial;
        if (const J* m = ext(ext::kMaterial)) {
            auto v = m->find("valueCoding");
            const std::string* s = v != m->end() ? Str(*v, "system") : nullptr;
            const std::string* k = v != m->end() ? Str(*v, "code") : nullptr;
            if (!s || !k || *s != kMaterialSystem) return Skip{"material is not a material code"};
            auto mi = MaterialFromCode(*k);
            if (!mi) return Skip{"unknown material code " + Short(*k)};
            material = *mi;
        }
        // -1 lies outside the 0–1 that ReadColour accepts, so an absent colour can never be
        // mistaken for one that was given.
        std::array<float, 3> colour{-1, -1, -1};
        if (const J* c = ext(ext::kColour)) {
            const std::string* v = Str(*c, "valueString");
            if (!v || !ReadColour(*v, colour)) return Skip{"colour is not three numbers 0–1"};
        }
        int position = 0;
        std::vector<int> sides;
        // The surface wins when both are present: the position extension is looked at only if
        // there is no surface extension.
        if (const J* p = ext(ext::kSurface)) {
            auto v = p->find("valueCoding");
            const std::string* k = v != p->end() ? Str(*v, "code") : nullptr;
            // One surface, or a combination of them ("MOD"): each letter once.
            if (k && !k->empty() && k->size() <= 7)
                for (char ch : *k) {
                    auto pos = PositionFromSurface(std::string_view(&ch, 1));
                    // find and rfind differ when a letter occurs twice. In "MOM" the M is found at
                    // 0 and at 2, so the list is emptied and the resource skipped, just as for an
                    // unknown letter.
                    if (!pos || k->find(ch) != k->rfind(ch)) {
                        sides.clear();
                        break;
                    }
                    // Two different letters may stand for the same side; it is entered once so
                    // that the side is not painted twice.
                    if (std::find(sides.begin(), sides.end(), *pos) == sides.end()) sides.push_back(*pos);
                }
            if (sides.empty())
                return Skip{"surface is not an FDI surface M, O, I, D, B, V or L or a combination"};
            // Our own findings name one side; a painted grid belongs to one side.
            if (sides.size() > 1 && (hasGrid || it.order))
                return Skip{"a surface combination with a grid or a record place"};
            // The first letter gives the position of this Item. Any others travel in moreSides, so
            // "MOD" yields M here and O and D there.
            position = sides.front();
        } else if (const J* q = ext(ext::kPosition)) {
            auto v = q->find("valueInteger");
            if (v == q->end() || !v->is_number_integer() || v->get<long long>() < -1'000'000 ||
                v->get<long long>() > 1'000'000)
                return Skip{"position is not a whole number"};
            position = v->get<int>();
        }
        // Returns a Skip when the value cannot be used and nothing when out has been filled, so a
        // caller writes "if (auto s = integer(...)) return *s;". With required set, a missing
        // extension is an error; otherwise out takes the fallback.
        auto integer = [&](std::string_view n, int lo, int hi, int fallback, bool required,
                           int& out) -> std::optional<Skip> {
            const J* e = ext(n);
            if (!e) {
                if (required) return Skip{std::string(n) + " is missing"};
                out = fallback;
                return std::nullopt;
            }
            auto v = e->find("valueInteger");
            if (v == e->end() || !v->is_number_integer() || v->get<long long>() < lo ||
                v->get<long long>() > hi)
                return Skip{std::string(n) + " is not a whole number " + std::to_string(lo) + "–" +
                            std::to_string(hi)};
            out = v->get<int>();
            return std::nullopt;
        };
        // Has the same calling pattern as integer, but there is no fallback: the extension must be
        // present. Empty text is let through, which is why Kind::Connection tests both ends
        // afterwards.
        auto text = [&](std::string_view n, std::string& out) -> std::optional<Skip> {
            const J* e = ext(n);
            const std::string* v = e ? Str(*e, "valueString") : nullptr;
            if (!v) return Skip{std::string(n) + " is missing"};
            if (!IsSafeText(*v))
                return Skip{std::string(n) + " holds '|', control characters or is too long"};
            out = *v;
            return std::nullopt;
        };

        // The arguments stand in the field order of the record. Two other places depend on it:
        // Conflicts reads argument 1 of a Plot as its side, and ImportBundle overwrites that
        // argument for each further side. Reordering the Plot arguments means changing both.
        FindingsCommand& c = it.cmd;
        switch (state->kind) {
        case Kind::Object:
            c.number = 14;
            c.args = {tooth, position, state->value, material, colour[0], colour[1], colour[2]};
            break;
        case Kind::Root:
            c.number = 15;
            c.args = {tooth, position, state->value, 0, colour[0], colour[1], colour[2]};
            break;
        case Kind::Plot: {
            c.number = 4;
            if (!ext(ext::kSurface)) return Skip{"a painted surface needs its surface"};
            if (const J* g = ext(ext::kGrid)) {
                const std::string* v = Str(*g, "valueString");
                // ReadGrid may have filled part of the matrix when it fails; that does no harm,
                // because the whole Item is dropped with the Skip.
                if (!v || !ReadGrid(*v, c.matrix)) return Skip{"plot-grid is not 256 whole numbers"};
            } else {
                // A finding from elsewhere: the whole surface as a lesion or a filling.
                const int stamp = snomed == kSctCaries.code ? 3 : 27;
                for (auto& col : c.matrix)
                    col.fill(stamp);
            }
            c.args = {tooth, position, 0};
            // Everything after the first side. The list cannot be empty at this point, since a
            // Plot without a surface extension was refused above and an unreadable surface earlier
            // still; the test only keeps begin() + 1 valid on its own terms.
            it.moreSides.assign(sides.begin() + (sides.empty() ? 0 : 1), sides.end());
            break;
        }
        case Kind::Label: {
            c.number = 16;
            std::string label;
            // An Observation can carry the text as its own value. Condition and ServiceRequest
            // have no valueString in R4, so for them the label comes from the extension.
            if (const std::string* v = Str(res, "valueString"))
                label = *v;
            else if (const J* e = ext(ext::kLabel)) {
                if (const std::string* w = Str(*e, "valueString")) label = *w;
            }
            if (!IsSafeText(label)) return Skip{"the label holds '|', control characters or is too long"};
            // An empty last field cannot be written: "16|11|" + "||" reads as a record without text.
            if (label.empty()) return Skip{"a label needs its text"};
            c.args = {tooth, label};
            break;
        }
        case Kind::Elevation: {
            int steps = 0;
            if (auto s = integer(ext::kSteps, -100, 100, 0, true, steps)) return *s;
            c.number = 2;
            c.args = {tooth, steps};
            break;
        }
        case Kind::Move: {
            const J* e = ext(ext::kTarget);
            auto v = e ? e->find("valueCoding") : J::const_iterator();
            std::string bad;
            std::optional<std::string> target;
            // Wraps the single coding in a CodeableConcept so that ToothOf can check it by the
            // same rules as a bodySite. e is tested first because v is an empty iterator without
            // it and must not be compared.
            if (e && v != e->end()) target = ToothOf(J{{"coding", J::array({*v})}}, bad);
            if (!target) return Skip{"target-tooth is missing or outside 11–48"};
            c.number = 3;
            c.args = {tooth, *target};
            break;
        }
        case Kind::Tip: {
            int x = 0, z = 0;
            if (auto s = integer(ext::kTipX, -180, 180, 0, false, x)) return *s;
            if (auto s = integer(ext::kTipZ, -180, 180, 0, false, z)) return *s;
            c.number = 17;
            c.args = {tooth, x, z};
            break;
        }
        case Kind::Recession: {
            // Used only when the extension is absent; a recession outside 0–1 skips the finding.
            float w = 0.5f; // a recession from elsewhere: half way
            if (const J* e = ext(ext::kRecession)) {
                auto v = e->find("valueDecimal");
                if (v == e->end() || !v->is_number() || v->get<double>() < 0 || v->get<double>() > 1)
                    return Skip{"recession is not a number 0–1"};
                w = v->get<float>();
            }
            c.number = 8;
            c.args = {tooth, w};
            break;
        }
        case Kind::Marker: {
            bool front = false;
            if (const J* e = ext(ext::kFront)) {
                auto v = e->find("valueBoolean");
                if (v == e->end() || !v->is_boolean()) return Skip{"marker-front is not true or false"};
                front = v->get<bool>();
            }
            c.number = 12;
            c.args = {tooth, front};
            break;
        }
        case Kind::Hidden:
            c.number = 21;
            c.args = {tooth};
            break;
        case Kind::Connection: {
            std::string from, to;
            if (auto s = text(ext::kFrom, from)) return *s;
            if (auto s = text(ext::kTo, to)) return *s;
            // The ends are not checked as tooth numbers here, only for content and for characters
            // that would break the record.
            if (from.empty() || to.empty()) return Skip{"a connection needs both ends"};
            c.number = 0;
            c.args = {from, to, state->value, material, colour[0], colour[1], colour[2]};
            break;
        }
        case Kind::Appliance:
            if (!jawUpper) return Skip{"no bodySite: the jaw of the appliance"};
            c.number = 13;
            c.args = {*jawUpper ? static_cast<int>(BD_UpperTeeth) : static_cast<int>(BD_LowerTeeth),
                      state->value};
            break;
        case Kind::GumColour:
            c.number = 1;
            c.args = {state->value};
            break;
        case Kind::FindingsPanel:
            return Skip{"a second examination"};
        }
        return it;
    }

    // Prepares foreign text for a log line: at most 40 bytes are kept, with "…" added when
    // something was cut, and control characters become '?' so that a code containing a line break
    // cannot split the entry.
    static std::string Short(std::string_view s) {
        std::string out;
        for (unsigned char ch : s.substr(0, 40))
            out += ch < 0x20 || ch == 0x7F ? '?' : static_cast<char>(ch);
        return s.size() > 40 ? out + "…" : out;
    }

private:
    bool ReadColour(const std::string& s, std::array<float, 3>& out) const {
        size_t pos = 0;
        for (int i = 0; i < 3; ++i) {
            // Several spaces between the numbers are allowed, so "0.5  0 1" reads as 0.5, 0 and 1.
            while (pos < s.size() && s[pos] == ' ')
                ++pos;
            // find gives npos for the last number; min turns that into the end of the string.
            const size_t end = std::min(s.find(' ', pos), s.size());
            auto v = ReadReal(std::string_view(s).substr(pos, end - pos));
            if (!v || *v < 0 || *v > 1) return false;
            out[static_cast<size_t>(i)] = *v;
            pos = end;
        }
        // Only spaces may follow the third number; a fourth one makes the colour unreadable.
        return s.find_first_not_of(' ', pos) == std::string::npos;
    }

    // Reads exactly 256 numbers divided by commas. Too few fail inside the loop, and further
    // values after the last one fail at the return.
    static bool ReadGrid(const std::string& s, PlotMatrix& m) {
        size_t pos = 0;
        for (int k = 0; k < 256; ++k) {
            const size_t end = std::min(s.find(',', pos), s.size());
            auto v = ReadInt(std::string_view(s).substr(pos, end - pos));
            if (!v || *v < -100000 || *v > 100000) return false;
            // The first index runs fastest: value 0 goes to m[0][0], value 1 to m[1][0], value 16
            // to m[0][1] and value 18 to m[2][1]. Whatever writes the grid has to use the same
            // order, or the painting comes back mirrored along its diagonal.
            m[static_cast<size_t>(k & 15)][static_cast<size_t>(k >> 4)] = *v;
            if (k < 255 && end >= s.size()) return false;
            pos = end + 1;
        }
        return pos >= s.size();
    }
};

// View settings of one string, from the examination or a CarePlan.
void ReadViews(const J& res, const std::string& name, int string, std::vector<Item>& items,
               std::vector<std::string>& log) {
    auto it = res.find("extension");
    if (it == res.end() || !it->is_array()) return;
    for (const auto& e : *it) {
        const std::string* url = Str(e, "url");
        // Matches the full URL and handles every hit. A resource may hold many view settings, so
        // Extensions, which keeps only the first of each name, would not do here.
        if (!url || *url != ExtensionUrl(ext::kView)) continue;
        auto sub = e.find("extension");
        // Both stay empty if their part is missing or unreadable, and the check after the loop
        // then refuses the setting. Parts with other URLs are ignored, so they do not spoil a
        // setting that is otherwise complete.
        std::optional<int> order, command;
        std::string value;
        bool bad = sub == e.end() || !sub->is_array();
        if (!bad)
            for (const auto& x : *sub) {
                const std::string* u = Str(x, "url");
                if (!u) continue;
                if (*u == "order") {
                    auto v = x.find("valueInteger");
                    if (v != x.end() && v->is_number_integer() && v->get<long long>() >= 0 &&
                        v->get<long long>() <= 1'000'000)
                        order = v->get<int>();
                } else if (*u == "setting") {
                    auto v = x.find("valueCoding");
                    const std::string* k = v != x.end() ? Str(*v, "code") : nullptr;
                    if (k) command = ViewSettingFromCode(*k);
                } else if (*u == "value") {
                    if (const std::string* v = Str(x, "valueString")) value = *v;
                }
            }
        if (bad || !order || !command || value.size() > 200) {
            log.push_back(name + ": view setting skipped: not an order, a known setting and a short value");
            continue;
        }
        // Rebuilds the record as text and has ReadRecord parse it, so view settings pass through
        // the same reader as any other record.
        const std::string record = std::to_string(*command) + (value.empty() ? "" : "|" + value);
        auto read = ReadRecord(record);
        auto* c = std::get_if<FindingsCommand>(&read);
        // The number of bars must equal the number of fields. A command with two fields needs the
        // form "n|a|b"; a value with one bar too many is refused here instead of being cut or
        // spilling into another field.
        if (!c || (c->number == 5 && !IsSafeText(c->Text(0))) ||
            std::count(record.begin(), record.end(), '|') !=
                static_cast<long>(CommandFields(*command).size())) {
            log.push_back(name + ": view setting '" + Reader::Short(record) +
                          "' skipped: its fields do not read");
            continue;
        }
        Item item;
        item.string = string;
        // View settings always have a place, so they are sorted among our own findings and never
        // go through the per-tooth ordering.
        item.order = *order;
        item.cmd = std::move(*c);
        item.name = name;
        items.push_back(std::move(item));
    }
}

std::string DisplayDate(const std::string& iso) {
    // "1980-04-23" becomes "23.04.1980". FHIR also allows a year or a year and month alone;
    // "1980-04" does not have ten characters and is returned as it is.
    if (iso.size() == 10 && iso[4] == '-' && iso[7] == '-')
        return iso.substr(8, 2) + "." + iso.substr(5, 2) + "." + iso.substr(0, 4);
    return iso;
}

// Gives the same answer whichever item comes first. ImportBundle passes the item already kept and
// the new one, and drops the new one when this is true.
bool Conflicts(const Item& a, const Item& b) {
    // Only findings of one tooth in one string, from elsewhere (our own carry their order).
    if (a.string != b.string || a.slot != b.slot || a.slot == 99 || a.order || b.order) return false;
    const Kind ka = a.state ? a.state->kind : Kind::FindingsPanel,
               kb = b.state ? b.state->kind : Kind::FindingsPanel;
    if (ka == kb) {
        switch (ka) {
        case Kind::Object:
            // Two different objects on one tooth are no conflict by themselves. They leave the
            // switch and still have to pass the missing-tooth test below.
            if (a.state == b.state) return true; // the same object in two materials or colours
            break;
        case Kind::Plot:
            // Argument 1 is the side. The copies made from a combination such as "MOD" have
            // different sides, so they do not conflict with each other.
            return a.cmd.Int(1) == b.cmd.Int(1); // one surface painted twice
        case Kind::Label:
        case Kind::Elevation:
        case Kind::Move:
        case Kind::Tip:
        case Kind::Recession:
            return true;
        default:
            return false;
        }
    }
    // A missing tooth has no crown, surface or root canal.
    auto absent = [](const Item& i) {
        return i.state && i.state->kind == Kind::Object && i.state->value == BOI_FehlenderZahn;
    };
    auto needsTooth = [](const Item& i) {
        if (!i.state) return false;
        if (i.state->kind == Kind::Plot) return true;
        // A remaining root and the standard root are the two root states that may stand beside a
        // missing tooth; all others need the tooth.
        if (i.state->kind == Kind::Root)
            return i.state->value != BRA_Standard && i.state->value != BRA_Wurzelrest;
        if (i.state->kind == Kind::Object)
            return i.state->value == BOI_GesunderZahn || i.state->value == BOI_Abrasion ||
                   i.state->value == BOI_Krone || i.state->value == BOI_KroneMitKeramikschulter;
        return false;
    };
    return (absent(a) && needsTooth(b)) || (absent(b) && needsTooth(a));
}

} // namespace

// Problems with the bundle as a whole set error and return with ok unset. Problems with one
// resource only add a log line, and ok becomes true at the very end even if nothing could be used.
// Plans are read before the findings, then duplicates are removed, and only after that is the rest
// sorted and written.
ImportResult ImportBundle(std::string_view text) {
    ImportResult r;
    if (text.size() > kMaxBundleBytes) {
        r.error = "the file is larger than " + std::to_string(kMaxBundleBytes >> 20) + " MiB";
        return r;
    }
    // The last argument turns exceptions off, so text that is not JSON gives a discarded value to
    // test for. Everything below keeps pointers into doc, which therefore has to stay alive and
    // unchanged until the function returns.
    const J doc = J::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        r.error = "not a FHIR R4 Bundle: the file is not JSON";
        return r;
    }
    // Str gives null for anything but an object, so a file whose top level is a list or a number
    // ends with the same message.
    const std::string* type = Str(doc, "resourceType");
    if (!doc.is_object() || !type) {
        r.error = "not a FHIR R4 Bundle: no resourceType";
        return r;
    }
    if (*type != "Bundle") {
        r.error = "not a FHIR R4 Bundle: the resource is a " + Reader::Short(*type);
        return r;
    }
    static const std::set<std::string> kTypes = {
        "document", "message",   "transaction", "transaction-response", "batch", "batch-response",
        "history",  "searchset", "collection"};
    const std::string* btype = Str(doc, "type");
    if (!btype || !kTypes.count(*btype)) {
        r.error = "not a FHIR R4 Bundle: type '" + (btype ? Reader::Short(*btype) : std::string()) +
                  "' is not an R4 Bundle type";
        return r;
    }
    const J empty = J::array();
    auto eit = doc.find("entry");
    // Both branches are const lvalues, so this binds without copying the entries. A Bundle without
    // any entry is accepted and gives strings holding only their head record.
    const J& entries = eit == doc.end() ? empty : *eit;
    if (!entries.is_array()) {
        r.error = "not a FHIR R4 Bundle: entry is not a list";
        return r;
    }
    if (entries.size() > kMaxEntries) {
        r.error = "the bundle has more than " + std::to_string(kMaxEntries) + " entries";
        return r;
    }

    // The usable resources, by reference.
    struct Res {
        const J* json;
        std::string name;
        std::string url;
    };
    // Later code uses positions in this list, not positions in the bundle; the two drift apart as
    // soon as an entry is skipped. The entry number survives only in the names made by
    // ResourceName.
    std::vector<Res> all;
    std::map<std::string, size_t> byRef;
    for (size_t i = 0; i < entries.size(); ++i) {
        const J& e = entries[i];
        auto rit = e.is_object() ? e.find("resource") : e.end();
        if (!e.is_object() || rit == e.end() || !rit->is_object()) {
            r.log.push_back("entry " + std::to_string(i) + ": skipped: no resource");
            continue;
        }
        const std::string name = ResourceName(*rit, i);
        std::string why;
        // Tested for each resource, so an oversized one costs only itself and the rest of the
        // bundle is still read.
        if (!WithinLimits(*rit, kMaxDepth, kMaxResourceBytes, why)) {
            r.log.push_back(name + ": skipped: " + why);
            continue;
        }
        Res res{&*rit, name, ""};
        if (const std::string* u = Str(e, "fullUrl")) res.url = *u;
        const size_t idx = all.size();
        // A resource can be found by its fullUrl and by "Type/id", the two forms a reference may
        // take. emplace keeps the first resource under a given key, so a later duplicate cannot
        // redirect references.
        if (!res.url.empty()) byRef.emplace(res.url, idx);
        const std::string* t = Str(*rit, "resourceType");
        const std::string* id = Str(*rit, "id");
        if (t && id) byRef.emplace(*t + "/" + *id, idx);
        all.push_back(std::move(res));
    }
    // The reference must match a key exactly. One that leads outside the bundle or to a skipped
    // entry gives nothing, and callers simply pass over it.
    auto resolve = [&](const J& ref) -> std::optional<size_t> {
        const std::string* s = Str(ref, "reference");
        if (!s) return std::nullopt;
        auto f = byRef.find(*s);
        if (f == byRef.end()) return std::nullopt;
        return f->second;
    };
    auto typeOf = [&](size_t i) -> std::string {
        const std::string* t = Str(*all[i].json, "resourceType");
        return t ? *t : std::string();
    };

    // The patient.
    std::optional<size_t> patient;
    for (size_t i = 0; i < all.size(); ++i)
        if (typeOf(i) == "Patient") {
            if (patient)
                r.log.push_back(all[i].name + ": skipped: a second Patient");
            else
                patient = i;
        }
    std::string given, family, birth, number;
    if (patient) {
        const J& p = *all[*patient].json;
        // Only "male" sets this. Any other gender, or none, leads to the female head, as does a
        // bundle without a Patient.
        r.male = Str(p, "gender") && *Str(p, "gender") == "male";
        if (auto n = p.find("name"); n != p.end() && n->is_array() && !n->empty() && (*n)[0].is_object()) {
            const J& nm = (*n)[0];
            if (const std::string* f = Str(nm, "family")) family = *f;
            if (auto g = nm.find("given"); g != nm.end() && g->is_array())
                for (const auto& x : *g)
                    if (x.is_string()) given += (given.empty() ? "" : " ") + x.get<std::string>();
            // The free text of the name is a fallback for when there are no parts. It goes into
            // family, which the title then uses alone.
            if (family.empty() && given.empty())
                if (const std::string* t = Str(nm, "text")) family = *t;
        }
        if (const std::string* b = Str(p, "birthDate")) birth = DisplayDate(*b);
        if (auto ids = p.find("identifier"); ids != p.end() && ids->is_array())
            for (const auto& x : *ids)
                if (const std::string* v = Str(x, "value")) {
                    const std::string* s = Str(x, "system");
                    // The first identifier with a value is taken for now, and one from our own
                    // system replaces it wherever it stands in the list. Identifiers from other
                    // systems never replace a number already found.
                    if (number.empty() || (s && *s == kPatientIdSystem)) number = *v;
                }
        for (std::string* t : {&given, &family, &birth, &number})
            if (!IsSafeText(*t)) {
                r.log.push_back(all[*patient].name + ": a name, birth date or number with control characters "
                                                     "or over 100 characters is left out of the title");
                t->clear();
            }
    } else {
        r.log.push_back("the bundle has no Patient: the title is empty and the head is female");
    }
    // The title as the practice link writes it; parts the Patient does not have are left out.
    std::string name = given + (given.empty() || family.empty() ? "" : " ") + family;
    for (const auto& [prefix, part] : {std::pair{"*", birth}, std::pair{"#", number}})
        if (!part.empty()) name += (name.empty() ? "" : ", ") + std::string(prefix) + part;
    r.title = name;

    // Plans first: their ServiceRequests belong to them.
    std::vector<Item> items;
    // Maps the index of a planned resource to its string. It must be complete before the findings
    // are read, because a ServiceRequest may stand in the bundle ahead of the CarePlan that lists
    // it.
    std::map<size_t, int> requestString;
    // One flag per string: 0 for the examination panel, 1 for the plan and 2 for the option. Each
    // string accepts view settings from one holder only, since those of a second could claim the
    // same record places.
    std::array<bool, 3> haveHolder{};
    for (size_t i = 0; i < all.size(); ++i) {
        const J& res = *all[i].json;
        if (typeOf(i) == "CarePlan") {
            const std::string* intent = Str(res, "intent");
            const int s = intent && *intent == "plan" ? 1 : intent && *intent == "option" ? 2 : 0;
            if (s == 0) {
                r.log.push_back(all[i].name + ": skipped: a CarePlan with intent other than plan or option");
                continue;
            }
            if (haveHolder[static_cast<size_t>(s)]) {
                r.log.push_back(all[i].name + ": skipped: a second CarePlan with intent " + *intent);
                continue;
            }
            haveHolder[static_cast<size_t>(s)] = true;
            ReadViews(res, all[i].name, s, items, r.log);
            if (auto a = res.find("activity"); a != res.end() && a->is_array())
                for (const auto& act : *a)
                    if (act.is_object() && act.contains("reference"))
                        if (auto target = resolve(act["reference"])) requestString.emplace(*target, s);
        }
    }

    Reader reader;
    std::set<size_t> referencedDevices;
    for (size_t i = 0; i < all.size(); ++i) {
        const J& res = *all[i].json;
        const std::string t = typeOf(i);
        int s = 0;
        if (t == "Observation") {
            const std::string* st = Str(res, "status");
            if (st && (*st == "entered-in-error" || *st == "cancelled")) {
                r.log.push_back(all[i].name + ": skipped: status " + *st);
                continue;
            }
            if (auto c = res.find("code"); c != res.end()) {
                bool panel = false;
                for (const auto& [system, code] : CodingsOf(*c).list)
                    panel |= system == kToothStateSystem && code == "dental-findings";
                // The panel is the holder of the examination's view settings and not a finding, so
                // it never reaches Reader::Read.
                if (panel) {
                    if (haveHolder[0]) {
                        r.log.push_back(all[i].name + ": skipped: a second examination");
                        continue;
                    }
                    haveHolder[0] = true;
                    ReadViews(res, all[i].name, 0, items, r.log);
                    continue;
                }
            }
            if (auto f = res.find("focus"); f != res.end() && f->is_array())
                for (const auto& ref : *f)
                    if (auto d = resolve(ref)) referencedDevices.insert(*d);
        } else if (t == "Condition") {
            if (auto v = res.find("verificationStatus"); v != res.end())
                for (const auto& [system, code] : CodingsOf(*v).list)
                    if (code == "refuted" || code == "entered-in-error") s = -1;
            if (s < 0) {
                r.log.push_back(all[i].name + ": skipped: refuted or entered in error");
                continue;
            }
        } else if (t == "ServiceRequest") {
            const std::string* st = Str(res, "status");
            if (st && (*st == "entered-in-error" || *st == "revoked")) {
                r.log.push_back(all[i].name + ": skipped: status " + *st);
                continue;
            }
            // Being listed in a CarePlan outranks the request's own intent, which is consulted
            // only when no accepted plan refers to it.
            auto f = requestString.find(i);
            const std::string* intent = Str(res, "intent");
            if (f != requestString.end())
                s = f->second;
            else if (intent && *intent == "plan")
                s = 1;
            else if (intent && *intent == "option")
                s = 2;
            else {
                r.log.push_back(all[i].name + ": skipped: a ServiceRequest in no plan");
                continue;
            }
        } else {
            continue; // Patient, CarePlan above; Devices below; other resources carry no findings
        }
        auto read = reader.Read(res, s);
        if (auto* skip = std::get_if<Skip>(&read)) {
            r.log.push_back(all[i].name + ": skipped: " + skip->why);
            continue;
        }
        Item item = std::get<Item>(std::move(read));
        item.name = all[i].name;
        // Taken out of the item first so that neither it nor its copies carry the list on. A
        // surface "MOD" ends as three items that differ only in argument 1, and each is then
        // checked for duplicates separately: if O was painted before, M and D still stay.
        const std::vector<int> more = std::move(item.moreSides);
        items.push_back(item);
        for (int side : more) {
            Item copy = item;
            copy.cmd.args[1] = side;
            items.push_back(std::move(copy));
        }
    }
    for (size_t i = 0; i < all.size(); ++i) {
        const std::string t = typeOf(i);
        if (t == "Device" && !referencedDevices.count(i))
            r.log.push_back(all[i].name + ": skipped: no finding at a tooth refers to this Device");
        else if (t != "Device" && t != "Patient" && t != "CarePlan" && t != "Observation" &&
                 t != "Condition" && t != "ServiceRequest")
            r.log.push_back(all[i].name + ": skipped: a " + Reader::Short(t) + " carries no findings");
    }

    // Duplicates and contradictions: the first one stays.
    for (auto& it : items)
        it.text = WriteRecord(it.cmd);
    std::vector<Item> kept;
    std::map<std::pair<int, int>, std::string> places;
    for (auto& it : items) {
        std::optional<std::string> why;
        if (it.order) {
            // The place is unique within one string only; place 5 may occur in the examination and
            // in the plan. For an item of our own this is the sole reason to be dropped, so equal
            // records at different places all come back.
            auto [p, fresh] = places.emplace(std::make_pair(it.string, *it.order), it.name);
            if (!fresh) why = "duplicate of " + p->second + " (the same record place)";
        }
        for (const auto& k : kept) {
            if (why) break;
            // Compared within one string, so the same finding may stand in both the examination
            // and a plan.
            if (!it.order && !k.order && k.string == it.string && k.text == it.text)
                why = "duplicate of " + k.name;
            else if (Conflicts(k, it))
                why = "contradicts " + k.name;
        }
        if (why) {
            r.log.push_back(it.name + ": skipped: " + *why);
            continue;
        }
        // Moving is fine here because the loop does not look at this element again; the name used
        // in later messages is read from kept.
        kept.push_back(std::move(it));
    }

    // Our own in their order, then findings from elsewhere per tooth.
    std::stable_sort(kept.begin(), kept.end(), [](const Item& a, const Item& b) {
        if (a.string != b.string) return a.string < b.string;
        // Items with a place come before those without, so a mixed string starts with our own
        // records undisturbed.
        if (a.order.has_value() != b.order.has_value()) return a.order.has_value();
        if (a.order) return *a.order < *b.order;
        // Has to come before the slot comparison, or the gum colour with its slot of 99 would fall
        // behind all teeth.
        if (a.rank < 0 || b.rank < 0) return a.rank < b.rank;
        if (a.slot != b.slot) return a.slot < b.slot;
        return a.rank < b.rank;
    });
    const std::string head = r.male ? "6|0||" : "6|1||";
    std::array<std::set<int>, 3> cleared;
    // Every string gets the head record, even one that no finding was read for.
    for (size_t s = 0; s < 3; ++s)
        r.strings[s] = head;
    for (const auto& it : kept) {
        std::string& out = r.strings[static_cast<size_t>(it.string)];
        bool clear = it.clears;
        // From elsewhere: a tooth replaced by a gap, stump or implant is cleared once first.
        if (!it.order && it.state && it.state->replacesTooth && it.slot != 99)
            clear = cleared[static_cast<size_t>(it.string)].insert(it.slot).second || clear;
        // The same command 21 that Kind::Hidden produces, written directly before the finding so
        // that the finding itself comes after the clearing.
        if (clear) out += "21|" + GetFDIForIndex(it.slot) + "||";
        out += WriteRecord(it.cmd) + "||";
    }
    r.ok = true;
    return r;
}

} // namespace sarnevo::fhir
