// Names of scene objects that the scene model addresses and the asset generator makes: one table each
// for the model, the generator and the tests that hold the scene against them. Header-only and free of
// dependencies, so that the tools can use it.
#pragma once

#include <array>
#include <string_view>

namespace sarnevo {

// The object suffixes of the tooth-state objects, indexed by object kind (kinds 4 and 6 are both the
// crown).
inline constexpr std::array<std::string_view, 47> kObjectSuffixes = {
    "_Master",
    "_Missing",
    "_Abrasion",
    "_Preparation",
    "_Crown",
    "_CrownWithCeramic",
    "_Crown",
    "_AdhesivBridge",
    "_CrownHemisecMesial",
    "_CrownHemisecDistal",
    "_BridgeHemisecMesial",
    "_BridgeHemisecDistal",
    "_ReplacedTooth",
    "_RodshiftingMesial",
    "_RodshiftingDistal",
    "_RSSShifting",
    "_BendBraceSingleMesial",
    "_BendBraceSingleDistal",
    "_CastBraceSingleMesial",
    "_CastBraceSingleDistal",
    "_CastBraceDualMesial",
    "_CastBraceDualDistal",
    "_RootBracer",
    "_Bolt",
    "_ScrewSingleShort",
    "_ScrewSingleMedium",
    "_ScrewSingleLong",
    "_ScrewDoubleShort",
    "_ScrewDoubleMedium",
    "_ScrewDoubleLong",
    "_CylinderSingleShort",
    "_CylinderSingleMedium",
    "_CylinderSingleLong",
    "_CylinderDoubleShort",
    "_CylinderDoubleMedium",
    "_CylinderDoubleLong",
    "_PostCrownassembly",
    "_PostBarassembly",
    "_PostBallheadAttachment",
    "_BracketOut",
    "_BracketIn",
    "_DoublebracketOut",
    "_DoublebracketIn",
    "_BandOut_Mesial",
    "_BandIn_Mesial",
    "_BandOut_Distal",
    "_BandIn_Distal",
};

// The 44 bars, upper jaw first: object "Steg_" + pair.
inline constexpr std::array<std::string_view, 44> kBarPairs = {
    "17-15", "17-14", "17-13", "16-14", "16-13", "15-13", "13-11", "13-21", "13-22", "13-23", "12-21",
    "12-22", "12-23", "11-22", "11-23", "21-23", "23-25", "23-26", "23-27", "24-26", "24-27", "25-27",
    "37-35", "37-34", "37-33", "36-34", "36-33", "35-33", "33-31", "33-41", "33-42", "33-43", "32-41",
    "32-42", "32-43", "31-42", "31-43", "41-43", "43-45", "43-46", "43-47", "44-46", "44-47", "45-47",
};

} // namespace sarnevo
