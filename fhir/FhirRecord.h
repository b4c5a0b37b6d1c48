// Pieces both directions share: writing a findings record back as text, and the names of this
// product's extensions.
#pragma once

#include "scene/Findings.h"

#include <string>
#include <string_view>

namespace sarnevo::fhir {

// A real as the shortest text that reads back as the same float, with a decimal point: findings strings
// are written once for devices of every language.
std::string FormatReal(float v);

// The record's text without the trailing "||": command number, then the fields in table order (for
// command 4 tooth, side, action and the 256 cells in field order).
std::string WriteRecord(const FindingsCommand& c);

// Extension names below kExtensionBase.
namespace ext {
inline constexpr std::string_view kOrder = "record-order";
inline constexpr std::string_view kClearsTooth = "clears-tooth";
inline constexpr std::string_view kToothState = "tooth-state";
inline constexpr std::string_view kMaterial = "material";
inline constexpr std::string_view kColour = "colour";
inline constexpr std::string_view kSurface = "surface";
inline constexpr std::string_view kPosition = "position";
inline constexpr std::string_view kGrid = "plot-grid";
inline constexpr std::string_view kLabel = "label";
inline constexpr std::string_view kSteps = "elevation-steps";
inline constexpr std::string_view kTarget = "target-tooth";
inline constexpr std::string_view kTipX = "tip-x";
inline constexpr std::string_view kTipZ = "tip-z";
inline constexpr std::string_view kRecession = "recession";
inline constexpr std::string_view kFront = "marker-front";
inline constexpr std::string_view kFrom = "connection-from";
inline constexpr std::string_view kTo = "connection-to";
inline constexpr std::string_view kView = "view-setting";
} // namespace ext

std::string ExtensionUrl(std::string_view name);

} // namespace sarnevo::fhir
