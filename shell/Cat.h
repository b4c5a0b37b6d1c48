// A topic category and its galleries.
#pragma once

#include "shell/Converter.h"
#include "shell/OrderedDict.h"

#include <string>
#include <string_view>

namespace sarnevo {

struct Gallerys {
    std::string Text; // key of the gallery's name in the gallery table
    std::string Img;  // thumbnail file: the texture "Gallery/thumb/" + Img
};

struct Cat {
    std::string Name;                // key of the category's name in the category table
    OrderedDict<Gallerys> Galleries; // by gallery key ("162"), in document order

    // Parses the "cat" document; throws CatalogError naming the position of the fault.
    static OrderedDict<Cat> FromJson(std::string_view json,
                                     const ReaderSettings& settings = Converter::Settings);
};

} // namespace sarnevo
