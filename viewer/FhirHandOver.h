// A findings bundle opened on the 3D screen the way a patient from the practice link opens: three
// findings strings with the head record in front, the patient's title, patient mode.
#pragma once

#include "fhir/FhirBundle.h"

#include <string>

namespace sarnevo {

// Fills TransferParams from an imported bundle and calls Global::Load3DHead. Skipped resources go to
// the log, one line each.
void HandOverFhirBundle(const fhir::ImportResult& bundle);

// Reads and imports the file, then hands it over. False with a message when the file cannot be read or
// is not a FHIR R4 Bundle; the 3D screen is then left alone.
bool OpenFhirBundle(const std::string& path, std::string* error);

} // namespace sarnevo
