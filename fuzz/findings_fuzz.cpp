// libFuzzer target: any bytes as a findings string, read and checked.
// Build: CC=clang CXX=clang++ cmake -B build/fuzz -DSARNEVO_FUZZ=ON -DSARNEVO_TESTS=OFF && cmake --build
// build/fuzz --target fuzz_findings
#include "scene/Findings.h"
#include "scene/FindingsCheck.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto result = sarnevo::CheckFindings(text);
    // The verdict line is always there and agrees with the result.
    if (result.report.empty()) __builtin_trap();
    if (result.ok != (result.report.back().rfind("ok: ", 0) == 0)) __builtin_trap();
    return 0;
}
