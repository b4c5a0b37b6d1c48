// One image of a gallery: picture, title/description keys and an optional 3D view.
#pragma once

#include "shell/Converter.h"
#include "shell/OrderedDict.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sarnevo {

struct Img {
    std::optional<int64_t> Parent;      // gallery key as a number
    std::string Text;                   // image key: Text + ".Title" / ".Descr" in the image table
    std::string ImgImg;                 // picture file below "Gallery/"; also the sort key in a gallery
    std::optional<std::string> Param3D; // findings string of the 3D view; absent = no 3D view

    // Parent written the way gallery keys are ("162"); empty when absent.
    std::string ParentKey() const { return Parent ? std::to_string(*Parent) : std::string(); }

    // Parses the "img" document; throws CatalogError naming the position of the fault.
    static OrderedDict<Img> FromJson(std::string_view json,
                                     const ReaderSettings& settings = Converter::Settings);
};

} // namespace sarnevo
