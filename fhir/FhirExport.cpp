// Findings strings -> Bundle. One resource per executed record; the record's place goes with it.
#include "fhir/FhirBundle.h"
#include "fhir/FhirCodes.h"
#include "fhir/FhirRecord.h"

#include "scene/Definitions.h"
#include "scene/Findings.h"

#include <cstdio>
#include <variant>

namespace sarnevo::fhir {

namespace {
using J = nlohmann::ordered_json;

// Indexed by the string's slot in ExportInput::strings. A name is the prefix of resource ids and
// warnings, and for slots 1 and 2 also the CarePlan's id, so "plan-4" is record 4 of the
// standard-care plan.
constexpr std::array<const char*, 3> kStringNames = {"findings", "plan", "alternative"};

// The JSON type keeps insertion order, so the order of the assignments here and below is the order
// of the members in the written bundle.
J Coding(std::string_view system, const Code& c) {
    J j;
    j["system"] = system;
    j["code"] = c.code;
    j["display"] = c.display;
    return j;
}

// Starts from an explicit array, so that a single coding still comes out as a list, which is what
// FHIR expects of "coding".
J Concept(std::initializer_list<J> codings, std::string_view text) {
    J j;
    j["coding"] = J::array();
    for (const auto& c : codings)
        j["coding"].push_back(c);
    j["text"] = text;
    return j;
}

J ToothConcept(const std::string& tooth) {
    J c;
    c["system"] = kExTooth;
    c["code"] = tooth;
    return J{{"coding", J::array({c})}, {"text", "Tooth " + tooth}};
}

// The key is FHIR's typed value member, such as "valueInteger" or "valueCoding"; it has to match
// the JSON type of the value passed with it, because nothing here checks the pair.
J Ext(std::string_view name, const char* key, J value) {
    J e;
    e["url"] = ExtensionUrl(name);
    e[key] = std::move(value);
    return e;
}

// All three channels must lie in 0 to 1, bounds included. A NaN fails both comparisons and so
// counts as invalid too.
bool ValidColour(float r, float g, float b) {
    auto in = [](float v) { return v >= 0.0f && v <= 1.0f; };
    return in(r) && in(g) && in(b);
}

// The commands whose field 0 is a tooth number. Build checks that field for them, and ExportBundle
// uses the same list to pair a hide record with the record after it. Connections (0) are left out
// because their ends need not be teeth, and appliances (13) because their field 0 is a jaw. A new
// per-tooth command has to be added here as well as in Build's switch.
bool IsPerTooth(int n) {
    switch (n) {
    case 2:
    case 3:
    case 4:
    case 8:
    case 12:
    case 14:
    case 15:
    case 16:
    case 17:
    case 21:
        return true;
    default:
        return false;
    }
}

// Bytes are compared unsigned, so the bytes of UTF-8 letters (0x80 and up) pass. With a signed
// char they would be negative and count as control characters.
bool HasControl(std::string_view s) {
    for (unsigned char ch : s)
        if (ch < 0x20 || ch == 0x7F) return true;
    return false;
}

// A finding in neutral form before it becomes a resource of one kind or another.
struct Finding {
    // ExportBundle dereferences this without a test. Where the value looked up comes straight from
    // the record, Build therefore returns a reason instead of a Finding if the table has no entry.
    const ToothStateCode* state = nullptr;
    // When set, the resource's code holds this concept alone and the product code moves into an
    // extension, so the record kind is not lost.
    const Code* snomedOnly = nullptr; // the main code is this SNOMED concept; the product code goes along
    // Turns the resource into a Condition for the current findings. In the two plans it has no
    // effect, since every record there becomes a ServiceRequest.
    bool condition = false;
    std::string tooth;            // bodySite tooth, if any
    std::optional<bool> jawUpper; // bodySite jaw of an appliance
    // Set only by AddMaterial after the code lookup succeeded; the Device part of ExportBundle
    // relies on that when it dereferences MaterialCode again.
    std::optional<int> material;
    J extensions = J::array();
    std::optional<std::string> label;
};

// A setting of the 3D view: it gets no resource of its own but becomes an extension on the
// string's holder. The command must have a view-setting code, because ViewExtension dereferences
// the lookup; Build checks this before it makes one.
struct View {
    int command;
    std::string value;
};

using Built = std::variant<Finding, View, std::string>; // std::string: why it cannot be expressed

void AddColour(Finding& f, float r, float g, float b) {
    if (!ValidColour(r, g, b)) return; // every invalid colour means "no colour"
    f.extensions.push_back(
        Ext(ext::kColour, "valueString", FormatReal(r) + " " + FormatReal(g) + " " + FormatReal(b)));
}

// A position with an FDI surface is written as that coding. Any other non-zero position is kept as
// a plain integer so that it is not lost, and 0 without a surface writes nothing. For plots 0 is
// itself a side code, which is why the caller has to say whether this is one.
void AddPosition(Finding& f, int pos, bool plot) {
    if (auto s = SurfaceCode(pos, plot))
        f.extensions.push_back(
            Ext(ext::kSurface, "valueCoding", {{"system", kFdiSurface}, {"code", s->code}}));
    else if (pos != 0)
        f.extensions.push_back(Ext(ext::kPosition, "valueInteger", pos));
}

// Returns false and fills in the reason if the material has no code; the caller must then give up
// the whole record, as nothing has been added to the finding.
bool AddMaterial(Finding& f, int material, std::string& why) {
    const auto m = MaterialCode(material);
    if (!m) {
        why = "material " + std::to_string(material) + " has no code";
        return false;
    }
    f.material = material;
    f.extensions.push_back(Ext(ext::kMaterial, "valueCoding", Coding(kMaterialSystem, *m)));
    return true;
}

// Translates one command into one of three results: a Finding, a View, or a text saying why the
// record cannot be expressed. It changes nothing outside itself, which lets ExportBundle also call
// it as a trial on the following record. It doesn't know which string the record is from; the
// choice between Condition, Observation and ServiceRequest is made later.
Built Build(const FindingsCommand& c) {
    Finding f;
    std::string why;
    // Checked once before the switch, so the per-tooth cases below can take the tooth as given and
    // only add what is particular to them.
    if (IsPerTooth(c.number)) {
        f.tooth = c.Text(0);
        if (!IsToothNumber(f.tooth)) return "'" + f.tooth + "' is not a tooth number 11–48";
    }
    switch (c.number) {
    case 0: {
        f.state = FindToothState(Kind::Connection, c.Int(2));
        if (!f.state) return "connection kind " + std::to_string(c.Int(2)) + " has no code";
        for (const auto& t : {c.Text(0), c.Text(1)})
            if (t.empty() || HasControl(t)) return "connection end '" + t + "' cannot be written";
        // Both ends always travel as extensions. The body site is an addition for readers that
        // don't know these, and is set only if the first end is a real tooth number.
        if (IsToothNumber(c.Text(0))) f.tooth = c.Text(0);
        f.extensions.push_back(Ext(ext::kFrom, "valueString", c.Text(0)));
        f.extensions.push_back(Ext(ext::kTo, "valueString", c.Text(1)));
        if (!AddMaterial(f, c.Int(3), why)) return why;
        AddColour(f, c.Real(4), c.Real(5), c.Real(6));
        return f;
    }
    case 1:
        f.state = FindToothState(Kind::GumColour, c.Int(0));
        if (!f.state) return "gum colouring " + std::to_string(c.Int(0)) + " has no code";
        return f;
    case 2:
        f.state = FindToothState(Kind::Elevation);
        f.extensions.push_back(Ext(ext::kSteps, "valueInteger", c.Int(1)));
        return f;
    case 3: {
        f.state = FindToothState(Kind::Move);
        J target;
        target["system"] = kExTooth;
        target["code"] = c.Text(1);
        f.extensions.push_back(Ext(ext::kTarget, "valueCoding", target));
        return f;
    }
    case 4: {
        f.state = FindToothState(Kind::Plot);
        bool caries = false, filling = false;
        std::string grid;
        // The grid is flattened to 256 comma-separated numbers with the first index running
        // fastest: matrix[3][2] lands at place 2 x 16 + 3 = 35, counted from 0. A reader has to
        // undo it in the same order.
        for (int b = 0; b < 16; ++b)
            for (int a = 0; a < 16; ++a) {
                const int v = c.matrix[static_cast<size_t>(a)][static_cast<size_t>(b)];
                caries |= v == 3;   // the stamp of a carious lesion
                filling |= v == 27; // the stamp of a filling outline
                if (!grid.empty()) grid += ',';
                grid += std::to_string(v);
            }
        // Caries wins when a grid holds both stamps: the plot is then a diagnosis, and the filling
        // shows only in the grid. With neither stamp the plot keeps its product code as the main
        // code.
        if (caries) {
            f.snomedOnly = &kSctCaries;
            f.condition = true;
        } else if (filling) {
            f.snomedOnly = &kSctRestoration;
        }
        AddPosition(f, c.Int(1), true);
        f.extensions.push_back(Ext(ext::kGrid, "valueString", grid));
        return f;
    }
    case 8:
        f.state = FindToothState(Kind::Recession);
        f.condition = true;
        // Going through the text form gives the double nearest to the text FormatReal writes.
        // Widening the float directly would bring its binary rounding into the JSON, as 1.2f would
        // become 1.2000000476837158.
        f.extensions.push_back(Ext(ext::kRecession, "valueDecimal", std::stod(FormatReal(c.Real(1)))));
        return f;
    case 12:
        f.state = FindToothState(Kind::Marker);
        f.extensions.push_back(Ext(ext::kFront, "valueBoolean", c.Flag(1)));
        return f;
    case 13:
        // The table knows two appliance kinds, 1 for the splint and 0 for everything else. No
        // tooth is set here, so the jaw becomes the body site.
        f.state = FindToothState(Kind::Appliance, c.Int(1) == BPA_Schiene ? 1 : 0);
        f.jawUpper = c.Int(0) == BD_UpperTeeth;
        return f;
    case 14: {
        const int kind = c.Int(2), material = c.Int(3);
        f.state = FindToothState(Kind::Object, kind);
        if (!f.state) return "tooth object kind " + std::to_string(kind) + " has no code";
        if (!AddMaterial(f, material, why)) return why;
        // Only the natural tooth's object is read this way: shown in the caries material it is a
        // diagnosis, and in a material from BMI_Gold upward, the false-colour one excepted, it is
        // a restoration. The test depends on the numeric order of the materials, so a new one
        // placed after BMI_Gold counts as a restoration.
        if (kind == BOI_GesunderZahn && material == BMI_Karioes) {
            f.snomedOnly = &kSctCaries;
            f.condition = true;
        } else if (kind == BOI_GesunderZahn && material >= BMI_Gold && material != BMI_Falschfarben) {
            f.snomedOnly = &kSctRestoration;
        }
        AddPosition(f, c.Int(1), false);
        AddColour(f, c.Real(4), c.Real(5), c.Real(6));
        return f;
    }
    case 15:
        f.state = FindToothState(Kind::Root, c.Int(2));
        if (!f.state) return "root action " + std::to_string(c.Int(2)) + " has no code";
        f.condition = f.state->condition;
        AddPosition(f, c.Int(1), false);
        AddColour(f, c.Real(4), c.Real(5), c.Real(6));
        return f;
    case 16:
        f.state = FindToothState(Kind::Label);
        if (HasControl(c.Text(1))) return "the label holds control characters";
        f.label = c.Text(1); // never empty: a record cannot end in an empty field
        return f;
    case 17:
        f.state = FindToothState(Kind::Tip);
        f.extensions.push_back(Ext(ext::kTipX, "valueInteger", c.Int(1)));
        f.extensions.push_back(Ext(ext::kTipZ, "valueInteger", c.Int(2)));
        return f;
    case 21:
        f.state = FindToothState(Kind::Hidden);
        return f;
    default: {
        // Commands without a case above are either view settings or cannot be expressed, and the
        // latter end up as a warning.
        if (!ViewSettingCode(c.number)) return "command " + std::to_string(c.number) + " has no effect";
        if (c.number == 5 && HasControl(c.Text(0))) return "the camera target holds control characters";
        std::string value = WriteRecord(c);
        // Drops the command number and its separator, since the view-setting code already stands
        // for the number: a text like "7|1|2" leaves "1|2". Without any separator the value is
        // empty.
        const size_t bar = value.find('|');
        return View{c.number, bar == std::string::npos ? std::string() : value.substr(bar + 1)};
    }
    }
}

// Builds the URN from the input's hash and a running number instead of random bits, so the same
// input gives the same bundle again. The fixed 4 and 8 are the version and variant digits of a
// random UUID. The number fills the last group, which keeps the entries of one bundle apart: entry
// 10 ends in 00000000000a.
std::string Uuid(uint64_t seed, int n) {
    char b[48];
    std::snprintf(b, sizeof b, "urn:uuid:%08x-%04x-4%03x-8%03x-%012x", static_cast<unsigned>(seed >> 32),
                  static_cast<unsigned>((seed >> 16) & 0xFFFF), static_cast<unsigned>((seed >> 4) & 0xFFF),
                  static_cast<unsigned>(seed & 0xFFF), static_cast<unsigned>(n));
    return b;
}

// One 64-bit FNV-1a pass over the text, chained through h. The closing step with 0xFF, a byte that
// never occurs in UTF-8, marks the end of each string, so "ab" then "c" is fed in differently from
// "a" then "bc".
uint64_t Fnv(uint64_t h, std::string_view s) {
    for (unsigned char ch : s)
        h = (h ^ ch) * 0x100000001B3ULL;
    return (h ^ 0xFF) * 0x100000001B3ULL;
}

bool ValidDate(const std::string& d) {
    // YYYY, YYYY-MM or YYYY-MM-DD with a plausible month and day.
    auto digits = [&](size_t from, size_t n) {
        // The bounds test comes before the access, so a date that is too short fails here and the
        // conversions to numbers further down only ever see digits.
        for (size_t i = from; i < from + n; ++i)
            if (i >= d.size() || d[i] < '0' || d[i] > '9') return false;
        return true;
    };
    if (!digits(0, 4)) return false;
    if (d.size() == 4) return true;
    if (d.size() < 7 || d[4] != '-' || !digits(5, 2)) return false;
    const int m = std::stoi(d.substr(5, 2));
    if (m < 1 || m > 12) return false;
    if (d.size() == 7) return true;
    if (d.size() != 10 || d[7] != '-' || !digits(8, 2)) return false;
    const int day = std::stoi(d.substr(8, 2));
    return day >= 1 && day <= 31;
}

// Collects the bundle's entries and hands out their URLs. A resource can only refer to one that
// was added before it, so the order of the Add calls matters: patient, then each device before its
// observation, then the records before the holder that lists them.
struct Emitter {
    uint64_t seed;
    int next = 0;
    J entries = J::array();
    std::string patientUrl;

    std::string Add(J resource) {
        // Counts before use, so the patient, which is added first, is number 1.
        const std::string url = Uuid(seed, ++next);
        J e;
        e["fullUrl"] = url;
        e["resource"] = std::move(resource);
        entries.push_back(std::move(e));
        return url;
    }
};

// A nested extension: it holds sub-extensions instead of a value of its own, as FHIR allows only
// one of the two. The order is the record's place in the string, counted together with the
// findings, so settings can be put back between them.
J ViewExtension(int order, const View& v) {
    J e;
    e["url"] = ExtensionUrl(ext::kView);
    e["extension"] = J::array();
    e["extension"].push_back({{"url", "order"}, {"valueInteger", order}});
    e["extension"].push_back(
        {{"url", "setting"}, {"valueCoding", Coding(kViewSystem, *ViewSettingCode(v.command))}});
    // FHIR strings may not be empty, so a setting without arguments leaves this part out.
    if (!v.value.empty()) e["extension"].push_back({{"url", "value"}, {"valueString", v.value}});
    return e;
}

} // namespace

// Works in three passes: check the patient data, read all strings into commands, then write the
// entries. Only bad patient data makes the export fail, leaving the bundle unset; everything else
// that cannot be carried becomes a warning and the export goes on. Each string that is present
// gets a holder, the examination Observation or a CarePlan, even if none of its records could be
// written.
ExportResult ExportBundle(const ExportInput& in) {
    ExportResult r;
    const PatientInfo& p = in.patient;
    std::string birth = p.birthDate;
    // Only the two dots are looked at here: "03.07.1985" becomes "1985-07-03", and whether the
    // parts are digits in range is left to ValidDate. An empty date is allowed and simply left out
    // of the Patient.
    if (birth.size() == 10 && birth[2] == '.' && birth[5] == '.')
        birth = birth.substr(6, 4) + "-" + birth.substr(3, 2) + "-" + birth.substr(0, 2);
    if (!birth.empty() && !ValidDate(birth)) {
        r.error = "birth date '" + p.birthDate + "' is neither YYYY-MM-DD nor DD.MM.YYYY";
        return r;
    }
    for (const auto* t : {&p.name, &p.id})
        if (HasControl(*t)) {
            r.error = "patient name and number may hold no control characters";
            return r;
        }

    // Read every string first: the head record at the start of a string is the patient's gender.
    struct Read {
        std::vector<FindingsCommand> commands;
        std::vector<int> order;
    };
    // All strings are read before anything is written, because the Patient comes first in the
    // bundle and its gender may be found only in the second or third string.
    std::array<Read, 3> read;
    std::optional<int> gender;
    for (size_t s = 0; s < 3; ++s) {
        if (!in.strings[s]) continue;
        const std::string name = kStringNames[s];
        const CutResult cut = CutRecords(*in.strings[s]);
        bool stopped = false;
        for (size_t i = 0; i < cut.records.size() && !stopped; ++i) {
            auto rec = ReadRecord(cut.records[i]);
            std::optional<std::string> stop;
            if (auto* fail = std::get_if<FieldFailure>(&rec)) {
                stop = "field " + std::to_string(fail->field) + " " + fail->reason;
            } else {
                const auto& c = std::get<FindingsCommand>(rec);
                stop = StaticCheck(c); // object kinds included
            }
            // The first bad record ends its string; the records before it are still exported. With
            // five records and a failure at index 2, the warning counts 5 - 2 - 1 = 2 records
            // after it.
            if (stop) {
                r.warnings.push_back(name + " record " + std::to_string(i) + " stops the string (" + *stop +
                                     "): it and the " + std::to_string(cut.records.size() - i - 1) +
                                     " records after it are not in the bundle");
                stopped = true;
                break;
            }
            read[s].commands.push_back(std::get<FindingsCommand>(std::move(rec)));
            read[s].order.push_back(static_cast<int>(i));
        }
        if (!stopped && cut.endedByEmptyRecord)
            r.warnings.push_back(name + ": an empty record ends the string; the " +
                                 std::to_string(cut.rest.size()) +
                                 " characters after it are not in the bundle");
        else if (!stopped && !cut.rest.empty())
            r.warnings.push_back(name + ": the text after the last record separator is not in the bundle");
        const auto& cmds = read[s].commands;
        // The first string that begins with a head record of value 0 or 1 settles the gender;
        // later strings are compared with it further down and do not change it.
        if (!gender && !cmds.empty() && cmds[0].number == 6 && (cmds[0].Int(0) == 0 || cmds[0].Int(0) == 1))
            gender = cmds[0].Int(0);
    }

    uint64_t seed = 0xCBF29CE484222325ULL;
    // An absent string is hashed as a marker byte, so a missing plan gives other ids than a plan
    // that is present but empty.
    for (const auto& s : in.strings)
        seed = Fnv(seed, s ? *s : std::string("\x01"));
    // The converted birth date goes in, so both ways of writing the same day lead to the same ids.
    seed = Fnv(Fnv(Fnv(seed, p.name), birth), p.id);
    Emitter em{seed, 0, J::array(), {}};

    J patient;
    patient["resourceType"] = "Patient";
    patient["id"] = "patient";
    if (!p.id.empty()) patient["identifier"] = J::array({{{"system", kPatientIdSystem}, {"value", p.id}}});
    if (!p.name.empty()) {
        J n;
        n["text"] = p.name;
        const size_t sp = p.name.find_last_of(' ');
        // "Anna Maria Muster" gives the family name "Muster" and one given entry "Anna Maria". A
        // single word, or a name whose last space is its first or last character, is taken whole
        // as the family name.
        if (sp != std::string::npos && sp > 0 && sp + 1 < p.name.size()) {
            n["family"] = p.name.substr(sp + 1);
            n["given"] = J::array({p.name.substr(0, sp)});
        } else {
            n["family"] = p.name;
        }
        patient["name"] = J::array({n});
    }
    if (gender) patient["gender"] = *gender == BG_Male ? "male" : "female";
    if (!birth.empty()) patient["birthDate"] = birth;
    em.patientUrl = em.Add(patient);
    const J subject = {{"reference", em.patientUrl}};

    for (size_t s = 0; s < 3; ++s) {
        if (!in.strings[s]) continue;
        const std::string name = kStringNames[s];
        auto& cmds = read[s].commands;
        size_t first = 0;
        // The head record is skipped only if it agrees with the patient's gender. Otherwise all
        // records are treated as ordinary ones, and the warning says which head record the string
        // will have when it is opened again.
        if (!cmds.empty() && cmds[0].number == 6 && gender && cmds[0].Int(0) == *gender)
            first = 1; // the patient's gender; the import puts the head record back
        else
            r.warnings.push_back(name +
                                 ": does not begin with the patient's head record; opened from the bundle "
                                 "it begins with 6|" +
                                 std::string(gender && *gender == BG_Male ? "0" : "1") + "||");

        J members = J::array();
        J activities = J::array();
        J views = J::array();
        bool clearNext = false;
        for (size_t k = first; k < cmds.size(); ++k) {
            const FindingsCommand& c = cmds[k];
            const int order = read[s].order[k];
            const std::string where = name + " record " + std::to_string(order);
            // A tooth hidden and then shown anew, the usual pair, is one finding.
            if (c.number == 21 && k + 1 < cmds.size() && IsPerTooth(cmds[k + 1].number) &&
                cmds[k + 1].Text(0) == c.Text(0) && std::holds_alternative<Finding>(Build(cmds[k + 1]))) {
                clearNext = true;
                continue;
            }
            Built b = Build(c);
            if (auto* whyNot = std::get_if<std::string>(&b)) {
                r.warnings.push_back(where + " (" + WriteRecord(c) + ") is not in the bundle: " + *whyNot);
                continue;
            }
            if (auto* v = std::get_if<View>(&b)) {
                views.push_back(ViewExtension(order, *v));
                continue;
            }
            Finding& f = std::get<Finding>(b);
            const std::string id = name + "-" + std::to_string(order);
            J res;
            const bool plan = s > 0;
            res["resourceType"] = plan ? "ServiceRequest" : (f.condition ? "Condition" : "Observation");
            res["id"] = id;
            J exts = J::array();
            // The place in the original string, counted from 0 over all its records, so skipped
            // and folded records leave gaps. The import needs it because findings and view
            // settings sit in different parts of the bundle.
            exts.push_back(Ext(ext::kOrder, "valueInteger", order));
            if (clearNext) exts.push_back(Ext(ext::kClearsTooth, "valueBoolean", true));
            // Cleared only when a finding is written. The trial build above makes sure that the
            // record after a folded hide is one, so the mark cannot slip to a later tooth.
            clearNext = false;
            const J product = Coding(kToothStateSystem, f.state->code);
            if (f.snomedOnly) exts.push_back(Ext(ext::kToothState, "valueCoding", product));
            for (auto& e : f.extensions)
                exts.push_back(e);
            // A ServiceRequest has no value member, so a planned label travels as an extension; an
            // Observation carries it as its valueString instead.
            if (f.label && plan) exts.push_back(Ext(ext::kLabel, "valueString", *f.label));
            res["extension"] = exts;

            if (plan) {
                res["status"] = "draft";
                res["intent"] = s == 1 ? "plan" : "option";
            } else if (f.condition) {
                res["clinicalStatus"] = Concept({Coding(kConditionClinical, {"active", "Active"})}, "Active");
                res["verificationStatus"] =
                    Concept({Coding(kConditionVerification, {"confirmed", "Confirmed"})}, "Confirmed");
                res["category"] = J::array(
                    {Concept({Coding(kConditionCategory, {"encounter-diagnosis", "Encounter Diagnosis"})},
                             "Encounter Diagnosis")});
            } else {
                res["status"] = "final";
                res["category"] =
                    J::array({Concept({Coding(kObservationCategory, {"exam", "Exam"})}, "Exam")});
            }
            // With a SNOMED concept tied to the record kind, both codings stand side by side. A
            // concept that Build chose from the record's content stands alone, with the product
            // code already among the extensions.
            if (f.snomedOnly)
                res["code"] = Concept({Coding(kSnomed, *f.snomedOnly)}, f.snomedOnly->display);
            else if (f.state->snomed)
                res["code"] = Concept({product, Coding(kSnomed, *f.state->snomed)}, f.state->code.display);
            else
                res["code"] = Concept({product}, f.state->code.display);
            res["subject"] = subject;
            J site;
            if (!f.tooth.empty())
                site = ToothConcept(f.tooth);
            else if (f.jawUpper) {
                const Code jaw = JawCode(*f.jawUpper);
                site = Concept({Coding(kJawSystem, jaw)}, jaw.display);
            }
            if (!site.is_null()) {
                // In FHIR R4 an Observation has a single body site, while Condition and
                // ServiceRequest take a list.
                if (res["resourceType"] == "Observation")
                    res["bodySite"] = site;
                else
                    res["bodySite"] = J::array({site});
            }
            if (f.label && !plan) res["valueString"] = *f.label;

            // Only current findings get a Device; a planned implant stays a ServiceRequest alone.
            // The Device is added inside this block, before its finding, because the finding's
            // focus needs its URL.
            if (f.state->device && !plan) {
                J dev;
                dev["resourceType"] = "Device";
                dev["id"] = "device-" + id;
                dev["status"] = "active";
                dev["type"] = Concept({product}, f.state->code.display);
                if (f.material) {
                    J prop;
                    prop["type"] = Concept({Coding(kToothStateSystem, {"material", "Material"})}, "Material");
                    prop["valueCode"] =
                        J::array({Concept({Coding(kMaterialSystem, *MaterialCode(*f.material))},
                                          MaterialCode(*f.material)->display)});
                    dev["property"] = J::array({prop});
                }
                dev["patient"] = subject;
                res["focus"] = J::array({{{"reference", em.Add(dev)}}});
            }
            const std::string url = em.Add(res);
            // hasMember may not refer to a Condition, so diagnoses stand in the bundle without
            // being listed by the examination. In the plans every request is listed as an
            // activity.
            if (!plan && res["resourceType"] == "Observation") members.push_back({{"reference", url}});
            if (plan) activities.push_back({{"reference", {{"reference", url}}}});
        }

        J holder;
        if (s == 0) {
            const ToothStateCode* panel = FindToothState(Kind::FindingsPanel);
            holder["resourceType"] = "Observation";
            holder["id"] = "findings";
            // View settings hang on the holder because they belong to the string as a whole and
            // not to a tooth. Empty lists are left out here and below, since FHIR does not allow
            // empty arrays.
            if (!views.empty()) holder["extension"] = views;
            holder["status"] = "final";
            holder["category"] =
                J::array({Concept({Coding(kObservationCategory, {"exam", "Exam"})}, "Exam")});
            holder["code"] = Concept({Coding(kToothStateSystem, panel->code)}, panel->code.display);
            holder["subject"] = subject;
            if (!members.empty()) holder["hasMember"] = members;
        } else {
            holder["resourceType"] = "CarePlan";
            holder["id"] = name;
            if (!views.empty()) holder["extension"] = views;
            holder["status"] = "draft";
            holder["intent"] = s == 1 ? "plan" : "option";
            holder["title"] = s == 1 ? "Standard-care plan" : "Alternative plan";
            holder["subject"] = subject;
            if (!activities.empty()) holder["activity"] = activities;
        }
        // Comes after the string's records, whose URLs the holder refers to.
        em.Add(holder);
    }

    r.bundle["resourceType"] = "Bundle";
    r.bundle["id"] = "sarnevo-findings";
    r.bundle["type"] = "collection";
    r.bundle["entry"] = std::move(em.entries);
    r.ok = true;
    return r;
}

} // namespace sarnevo::fhir
