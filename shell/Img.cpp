/*
 * Turns the parsed document into image records keyed by member name; the first fault throws, so a
 * caller gets the whole dictionary or none of it.
 */
#include "shell/Img.h"

#include <nlohmann/json.hpp>

namespace sarnevo {

OrderedDict<Img> Img::FromJson(std::string_view json, const ReaderSettings& settings) {
    const auto doc = Converter::ParseDocument(json, settings);
    if (!doc.is_object()) throw CatalogError("the document is not a JSON object", "top level");
    OrderedDict<Img> out;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string path = Converter::Quote(it.key());
        const auto& rec = it.value();
        if (!rec.is_object()) throw CatalogError("an image must be a JSON object", path);
        Img img;
        if (const auto* parent = Converter::Member(rec, "Parent"))
            img.Parent = ParseStringConverter::Singleton.Read(*parent, path + ".Parent");
        img.Text = Converter::OptionalString(rec, "Text", path).value_or("");
        img.ImgImg = Converter::OptionalString(rec, "ImgImg", path).value_or("");
        // Param3D keeps the difference between absent and empty, which decides whether there is a
        // 3D view; Text and ImgImg fall back to an empty string.
        img.Param3D = Converter::OptionalString(rec, "Param3D", path);
        out.Set(it.key(), std::move(img));
    }
    return out;
}

} // namespace sarnevo
