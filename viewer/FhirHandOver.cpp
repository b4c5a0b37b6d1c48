/*
 * Passes an imported findings bundle to the 3D screen, either one already in memory or one read
 * from a file. Each failure on the way returns before the hand-over, so TransferParams then keeps
 * what it held.
 */
#include "viewer/FhirHandOver.h"

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "shell/Global.h"
#include "viewer/TransferParams.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace sarnevo {

void HandOverFhirBundle(const fhir::ImportResult& bundle) {
    for (const auto& line : bundle.log)
        engine::Log::Warning("FHIR import: " + line);
    TransferParams::HandOverTo3D(
        {bundle.strings[0], bundle.strings[1], bundle.strings[2], bundle.title, nullptr, true});
}

bool OpenFhirBundle(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        engine::Log::Error("FHIR import: " + path + ": " + why);
        if (error) *error = why;
        return false;
    };
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return fail("cannot be read: " + ec.message());
    // Tested before the read, so an oversized file is never loaded into memory. The shift by 20
    // turns bytes into whole MiB for the message.
    if (size > fhir::kMaxBundleBytes)
        return fail("the file is larger than " + std::to_string(fhir::kMaxBundleBytes >> 20) + " MiB");
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened has its fail bit set without the end bit and stops here.
    if (!in.good() && !in.eof()) return fail("cannot be read");
    const auto r = fhir::ImportBundle(text);
    if (!r.ok) return fail(r.error);
    HandOverFhirBundle(r);
    return true;
}

} // namespace sarnevo
