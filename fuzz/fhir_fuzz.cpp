// libFuzzer target: any bytes as a FHIR bundle. The import never crashes, and what it hands to the 3D
// screen always begins with the head record and runs to its end.
// Build: CC=clang CXX=clang++ cmake -B build/fuzz -DSARNEVO_FUZZ=ON -DSARNEVO_TESTS=OFF
//   -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address,undefined && cmake --build build/fuzz --target
//   fuzz_fhir; seed it with bundles from `sarnevo fhir export` (its coverage grows from them).
#include "fhir/FhirBundle.h"
#include "scene/FindingsCheck.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto r = sarnevo::fhir::ImportBundle(text);
    if (!r.ok) {
        if (r.error.empty()) __builtin_trap();
        return 0;
    }
    for (const auto& s : r.strings) {
        if (s.rfind("6|0||", 0) != 0 && s.rfind("6|1||", 0) != 0) __builtin_trap();
        if (!sarnevo::CheckFindings(s).ok) __builtin_trap();
    }
    return 0;
}
