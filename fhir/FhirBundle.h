// Findings strings in and out as an HL7 FHIR R4 collection Bundle.
//
// Export: one resource per executed findings record, in string order: an Observation per tooth finding
// (category exam, bodySite the tooth), a Condition for diagnoses (caries, apical lesion, gum
// recession), a Device beside the Observation of implants, prostheses and appliances; the current
// findings are grouped by one examination Observation, each treatment plan is a CarePlan (intent plan
// for the standard-care plan, option for the alternative) whose activities are per-tooth
// ServiceRequests. Each resource carries its record's place, so the strings come back record for
// record. What a bundle cannot carry is listed in the warnings.
//
// Import: bundles from elsewhere are bad input by default. A resource that cannot be read (unknown
// code, no tooth, a tooth outside 11–48, a duplicate or contradictory finding, nested too deeply, too
// large) is skipped with one log line that names it; a document that is not a FHIR R4 Bundle is
// refused as a whole. docs/fhir.md documents the codes and extensions.
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sarnevo::fhir {

struct PatientInfo {
    std::string name;      // "Given Family": the last word is the family name
    std::string birthDate; // YYYY-MM-DD (or DD.MM.YYYY, converted)
    std::string id;        // the practice's patient number
};

struct ExportInput {
    // Current findings, standard-care plan, alternative plan; a plan that is absent gets no CarePlan.
    std::array<std::optional<std::string>, 3> strings;
    PatientInfo patient;
};

struct ExportResult {
    bool ok = false;
    std::string error; // when !ok: bad patient data
    nlohmann::ordered_json bundle;
    std::vector<std::string> warnings; // records the bundle does not carry, one line each
};

ExportResult ExportBundle(const ExportInput& in);

struct ImportResult {
    bool ok = false;
    std::string error;                  // when !ok: why the document was refused
    std::array<std::string, 3> strings; // each begins with the head record "6|0||" (male) or "6|1||"
    std::string
        title; // "Given Family, *DD.MM.YYYY, #number" as the practice link shows; absent parts left out
    bool male = false;
    std::vector<std::string> log; // one line per skipped resource
};

// Documents larger than this are refused unread.
inline constexpr size_t kMaxBundleBytes = 16u << 20;

// Writes the strings' reals with a decimal point.
ImportResult ImportBundle(std::string_view json);

} // namespace sarnevo::fhir
