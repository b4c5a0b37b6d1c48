// The codes a findings bundle carries: HL7's tooth and surface code systems, the SNOMED CT concepts
// we use where their meaning is certain, and this product's own code systems for everything else.
// docs/fhir.md is the documented table of every code here; keep the two in step.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace sarnevo::fhir {

// This product's namespace for its code systems and extensions. Stable: bundles written once must
// still read.
inline constexpr std::string_view kProductBase = "https://sarnevo.example/fhir";
inline constexpr std::string_view kToothStateSystem = "https://sarnevo.example/fhir/CodeSystem/tooth-state";
inline constexpr std::string_view kMaterialSystem = "https://sarnevo.example/fhir/CodeSystem/material";
inline constexpr std::string_view kJawSystem = "https://sarnevo.example/fhir/CodeSystem/jaw";
inline constexpr std::string_view kViewSystem = "https://sarnevo.example/fhir/CodeSystem/view-setting";
inline constexpr std::string_view kExtensionBase = "https://sarnevo.example/fhir/StructureDefinition/";
inline constexpr std::string_view kPatientIdSystem = "https://sarnevo.example/fhir/patient-number";

inline constexpr std::string_view kSnomed = "http://snomed.info/sct";
inline constexpr std::string_view kExTooth = "http://terminology.hl7.org/CodeSystem/ex-tooth";
inline constexpr std::string_view kIso3950 = "urn:iso:std:iso:3950";
inline constexpr std::string_view kFdiSurface = "http://terminology.hl7.org/CodeSystem/FDI-surface";
inline constexpr std::string_view kObservationCategory =
    "http://terminology.hl7.org/CodeSystem/observation-category";
inline constexpr std::string_view kConditionCategory =
    "http://terminology.hl7.org/CodeSystem/condition-category";
inline constexpr std::string_view kConditionClinical =
    "http://terminology.hl7.org/CodeSystem/condition-clinical";
inline constexpr std::string_view kConditionVerification =
    "http://terminology.hl7.org/CodeSystem/condition-ver-status";

struct Code {
    std::string_view code;
    std::string_view display;
};

// Verified SNOMED CT concepts.
inline constexpr Code kSctCaries{"80967001", "Dental caries"};
inline constexpr Code kSctRestoration{"109727004", "Dental restoration present"};
inline constexpr Code kSctCrown{"278552004", "Dental crown present"};
inline constexpr Code kSctToothAbsent{"234948008", "Tooth absent"};
inline constexpr Code kSctRetainedRoot{"66569006", "Retained dental root"};
inline constexpr Code kSctApicalPeriodontitis{"39273001", "Apical periodontitis"};
inline constexpr Code kSctGingivalRecession{"4356008", "Gingival recession"};

// What a findings record becomes.
enum class Kind {
    Object,        // a tooth object shown in a material (one per object kind)
    Root,          // a root state (one per root action)
    Plot,          // a painted surface grid
    Label,         // a text plate at a tooth
    Elevation,     // tooth raised or lowered by steps
    Move,          // tooth moved into another tooth's place
    Tip,           // tooth tipped by two angles
    Recession,     // gum receded at a tooth
    Marker,        // marker in front of or behind a tooth
    Hidden,        // all objects of a tooth hidden, nothing shown
    Connection,    // bridge, splinting, model cast, bar (one per connection kind)
    Appliance,     // full denture or bite splint (one per appliance kind)
    GumColour,     // gum colouring (one per colouring)
    FindingsPanel, // the examination that groups the current findings
};

struct ToothStateCode {
    Code code;
    Kind kind;
    int value;                    // ObjIndex, RootAktion, ConnectArt, ProthesenArt, DyeGumsAktion; else 0
    const Code* snomed = nullptr; // the SNOMED CT concept, where one is certain
    bool condition = false;       // a diagnosis: written as a Condition
    bool device = false;          // an implant, prosthesis or appliance part: with a Device
    bool replacesTooth = false;   // shown in place of the natural tooth (bundles from elsewhere)
};

// The product's tooth-state code for a record kind and value; nullptr when there is none.
const ToothStateCode* FindToothState(Kind kind, int value = 0);
const ToothStateCode* FindToothState(std::string_view code);
// Every tooth-state code, in table order (for the documentation check).
std::span<const ToothStateCode> AllToothStates();

// MaterialIndex 0–39.
std::optional<Code> MaterialCode(int material);
std::optional<int> MaterialFromCode(std::string_view code);

// Position letters v, h, i, a, o and the side codes 0–4 as FDI surfaces: front M, back D, inner L,
// outer V, top O. B and I read as V and O. Other values have no surface. The side codes 0–4 count
// only for plots.
std::optional<Code> SurfaceCode(int position, bool plot);
std::optional<int> PositionFromSurface(std::string_view code);

// Jaw of a full appliance (Denture value 1 is the upper jaw; every other value the lower).
Code JawCode(bool upper);
std::optional<bool> JawFromCode(std::string_view code); // true: upper

// Settings of the 3D view carried with a findings string: the command number and its code.
std::optional<Code> ViewSettingCode(int command);
std::optional<int> ViewSettingFromCode(std::string_view code);

} // namespace sarnevo::fhir
