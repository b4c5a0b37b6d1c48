// libFuzzer target: any bytes as the gallery catalogue and as a language table. The input up to the
// first NUL byte is the image document, the rest the category document; the whole input is also read
// as a language table. Either reads or names what is wrong.
#include "engine/core/Log.h"
#include "shell/Data.h"
#include "shell/Lang.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::SetEcho(false), true);
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const size_t cut = text.find('\0');
    const std::string_view img = text.substr(0, cut);
    const std::string_view cat =
        cut == std::string_view::npos ? std::string_view("{}") : text.substr(cut + 1);
    const sarnevo::Data d = sarnevo::Data::FromTexts(img, cat);
    if (!d.ok() && !d.img.empty()) __builtin_trap(); // a broken document leaves the catalogue empty

    sarnevo::Lang::Table table;
    std::string error;
    std::vector<std::string> duplicates;
    if (!sarnevo::Lang::ParseTable(text, table, error, &duplicates) && error.empty()) __builtin_trap();
    return 0;
}
