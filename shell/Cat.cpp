/*
 * Reads the category document into an ordered dictionary, one entry per top-level key, each with
 * its galleries. Converter does the parsing and the string lookups, and a wrong type at any level
 * throws a CatalogError, so the caller gets the whole table or none of it.
 */
#include "shell/Cat.h"

#include <nlohmann/json.hpp>

namespace sarnevo {

OrderedDict<Cat> Cat::FromJson(std::string_view json, const ReaderSettings& settings) {
    const auto doc = Converter::ParseDocument(json, settings);
    if (!doc.is_object()) throw CatalogError("the document is not a JSON object", "top level");
    OrderedDict<Cat> out;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        // The path grows with the nesting and names the faulty place: a bad text in gallery 162 of
        // category 3 is reported at "3".Galleries."162".Text.
        const std::string path = Converter::Quote(it.key());
        const auto& rec = it.value();
        if (!rec.is_object()) throw CatalogError("a category must be a JSON object", path);
        Cat cat;
        // A missing or null name becomes empty text; a name of another type throws.
        cat.Name = Converter::OptionalString(rec, "Name", path).value_or("");
        // A category without galleries is empty rather than broken: its button opens nothing.
        if (const auto* gals = Converter::Member(rec, "Galleries"); gals && !gals->is_null()) {
            if (!gals->is_object()) throw CatalogError("expected a JSON object", path + ".Galleries");
            for (auto g = gals->begin(); g != gals->end(); ++g) {
                const std::string gpath = path + ".Galleries." + Converter::Quote(g.key());
                if (!g.value().is_object()) throw CatalogError("a gallery must be a JSON object", gpath);
                Gallerys gal;
                gal.Text = Converter::OptionalString(g.value(), "Text", gpath).value_or("");
                gal.Img = Converter::OptionalString(g.value(), "Img", gpath).value_or("");
                cat.Galleries.Set(g.key(), std::move(gal));
            }
        }
        out.Set(it.key(), std::move(cat));
    }
    return out;
}

} // namespace sarnevo
