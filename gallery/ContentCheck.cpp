/*
 * Checks the shipped content as a whole: the German and English language tables against each other
 * and against expected sizes, then the catalogue against the tables, the picture files and the
 * findings check. Problems are collected as text in one list and the checks carry on past them,
 * except that a catalogue that can't be read ends its own part. The tables are loaded first, and
 * both later steps look only at those that were read in both languages, so a broken file is not
 * reported again for every key that depends on it.
 */
#include "gallery/ContentCheck.h"

#include "engine/assets/Resources.h"
#include "gallery/Pictures.h"
#include "scene/FindingsCheck.h"
#include "shell/Data.h"
#include "shell/Lang.h"

#include <map>
#include <set>

namespace sarnevo {

// Counts code points, not bytes: continuation bytes have the bit form 10xxxxxx and are skipped, so
// "Ä" (two bytes) counts as 1. A letter followed by a separate combining mark counts as 2.
int Utf8Length(const std::string& s) {
    int n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

namespace {

struct Tables {
    // [table name][german] -> table; loaded tells which ones could be read at all.
    std::map<std::string, Lang::Table> de, en;
    // Holds a name only when both its German and its English file were read and parsed. That is
    // what makes the at() calls on de and en below certain to succeed.
    std::set<std::string> loaded;
};

std::string FileName(std::string_view table, bool german) {
    return Lang::ResourcePath(table, german) + ".json";
}

void LoadTables(Tables& t, std::vector<std::string>& problems) {
    for (auto name : Lang::kTables) {
        bool both = true;
        for (bool german : {true, false}) {
            const std::string file = FileName(name, german);
            auto text = engine::Resources::LoadText(Lang::ResourcePath(name, german));
            if (!text) {
                problems.push_back(file + ": missing");
                both = false;
                continue;
            }
            std::string error;
            std::vector<std::string> dups;
            // The entry is created before parsing, so a table that fails to parse still leaves one
            // in the map. Later code must therefore ask loaded, not whether de or en has the name.
            auto& table = (german ? t.de : t.en)[std::string(name)];
            if (!Lang::ParseTable(text->text(), table, error, &dups)) {
                problems.push_back(file + ": " + error);
                both = false;
            }
            // Duplicates are reported whether or not the parse succeeded, and by themselves they
            // do not keep the table out of loaded.
            for (const auto& d : dups)
                problems.push_back(file + ": the key \"" + d + "\" occurs more than once");
        }
        if (both) t.loaded.insert(std::string(name));
    }
}

void CheckTables(const Tables& t, const ContentExpectations& x, std::vector<std::string>& problems) {
    // Each name in Lang::kTables needs an entry here: sizes.at() below throws for a loaded table
    // that has none.
    const std::map<std::string, int> sizes{{"main", x.mainKeys},
                                           {"category", x.categoryKeys},
                                           {"gallery", x.galleryKeys},
                                           {"image", x.imageKeys},
                                           {"message", x.messageKeys}};
    for (const auto& name : t.loaded) {
        const auto& de = t.de.at(name);
        const auto& en = t.en.at(name);
        // Two passes, because one pass finds only the keys that the second table lacks. The third
        // element names the file of the table searched, so a key found only in German is reported
        // against the English file.
        for (auto [a, b, other] :
             {std::tuple{&de, &en, FileName(name, false)}, std::tuple{&en, &de, FileName(name, true)}})
            for (const auto& [key, text] : *a)
                if (!b->contains(key)) problems.push_back(other + ": the key \"" + key + "\" is missing");
        // The comparison above can't see a key that is gone from both languages; the expected
        // count does.
        for (bool german : {true, false}) {
            const auto& table = german ? de : en;
            if (static_cast<int>(table.size()) != sizes.at(name))
                problems.push_back(FileName(name, german) + ": " + std::to_string(table.size()) +
                                   " keys, expected " + std::to_string(sizes.at(name)));
        }
    }
    if (t.loaded.contains("image")) {
        for (bool german : {true, false}) {
            const std::string file = FileName("image", german);
            const auto& table = (german ? t.de : t.en).at("image");
            for (const auto& [key, text] : table) {
                const bool title = key.ends_with(".Title"), descr = key.ends_with(".Descr");
                if (!title && !descr) {
                    problems.push_back(file + ": the key \"" + key +
                                       "\" ends neither in .Title nor in .Descr");
                    continue;
                }
                // Both endings are six characters long, so one cut serves either: "x.Title" and
                // "x.Descr" both give "x".
                const std::string base = key.substr(0, key.size() - 6);
                if (!table.contains(base + (title ? ".Descr" : ".Title")))
                    problems.push_back(file + ": \"" + key + "\" has no " + (title ? ".Descr" : ".Title"));
                // Lengths are in code points, so umlauts don't use up the limit twice, and both
                // bounds are allowed values.
                const int n = Utf8Length(text);
                const int lo = title ? x.titleMin : x.descrMin, hi = title ? x.titleMax : x.descrMax;
                if (n < lo || n > hi)
                    problems.push_back(file + ": \"" + key + "\" has " + std::to_string(n) +
                                       " characters, expected " + std::to_string(lo) + " to " +
                                       std::to_string(hi));
            }
        }
    }
    if (t.loaded.contains("gallery")) {
        for (bool german : {true, false})
            for (const auto& [key, text] : (german ? t.de : t.en).at("gallery")) {
                // body is the length of the name without its trailing tabs. "ab\t\t" gives body 2
                // and two trailing tabs, while in "a\tb" the tab lies inside the name. An empty
                // text, or one of tabs alone, gives 0 and is reported as having no name.
                const auto end = text.find_last_not_of('\t');
                const size_t body = end == std::string::npos ? 0 : end + 1;
                if (text.substr(0, body).find('\t') != std::string::npos)
                    problems.push_back(FileName("gallery", german) + ": \"" + key +
                                       "\" has a tab inside the name");
                if (static_cast<int>(text.size() - body) > x.maxTrailingTabs)
                    problems.push_back(FileName("gallery", german) + ": \"" + key + "\" ends in more than " +
                                       std::to_string(x.maxTrailingTabs) + " tabs");
                if (body == 0)
                    problems.push_back(FileName("gallery", german) + ": \"" + key + "\" has no name");
            }
    }
}

// The gallery key that a gallery table key stands for: "162Lueckenhalter" -> "162", "002Mund..." -> "2".
std::string GalleryKeyOf(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    // Without leading digits the result is empty, which can't equal a valid gallery key, so the
    // caller reports a mismatch.
    if (i == 0) return {};
    const auto digits = text.substr(0, i);
    const auto nz = digits.find_first_not_of('0');
    // A number made only of zeros keeps one of them, so "000x" gives "0" and not an empty key.
    return nz == std::string::npos ? "0" : digits.substr(nz);
}

// A picture or thumbnail that the pages will show: present, decodable and of its size.
void CheckPicture(const std::string& where, const std::string& path, int width, int height,
                  std::vector<std::string>& problems) {
    // The load supplies the reason for a failure, which is worded into the message after "is"; the
    // size is compared only once the picture has been decoded.
    std::string why;
    const auto t = Pictures::Load(path, &why);
    if (!t)
        problems.push_back(where + ": " + path + " is " + why);
    else if (t->width() != width || t->height() != height)
        problems.push_back(where + ": " + path + " is " + std::to_string(t->width()) + "x" +
                           std::to_string(t->height()) + ", expected " + std::to_string(width) + "x" +
                           std::to_string(height));
}

// Accepts "0" and "162", refuses "", "007" and "-1". At most 18 digits are allowed, so the value
// fits a signed 64-bit integer. One spelling per number matters because keys are compared as text,
// here and in GalleryKeyOf.
bool IsCanonicalDecimal(const std::string& s) {
    if (s.empty() || s.size() > 18) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return s == "0" || s[0] != '0';
}

void CheckCatalogue(const Tables& t, std::vector<std::string>& problems) {
    const Data data;
    if (!data.ok()) {
        problems.push_back(data.error());
        return;
    }
    // A null pointer means the table was not loaded, and the checks that need it are skipped. The
    // German side is enough for looking up keys, since CheckTables has already reported where the
    // two languages differ.
    const Lang::Table* categories = t.loaded.contains("category") ? &t.de.at("category") : nullptr;
    const Lang::Table* galleries = t.loaded.contains("gallery") ? &t.de.at("gallery") : nullptr;
    const Lang::Table* images = t.loaded.contains("image") ? &t.de.at("image") : nullptr;

    std::set<std::string> galleryKeys, usedCategoryNames, usedGalleryTexts;
    for (const auto& [id, cat] : data.cat) {
        const std::string where = "cat.json: category \"" + id + "\"";
        if (categories && !categories->contains(cat.Name))
            problems.push_back(where + ": the name key \"" + cat.Name + "\" is not in the category table");
        usedCategoryNames.insert(cat.Name);
        if (cat.Galleries.empty()) problems.push_back(where + " has no galleries");
        for (const auto& [key, gal] : cat.Galleries) {
            const std::string gwhere = "cat.json: gallery \"" + key + "\"";
            if (!IsCanonicalDecimal(key))
                problems.push_back(gwhere + ": a gallery key must be a decimal number without leading zeros");
            // Without a gallery table the first condition is false, so the number in the name key
            // is still compared with the gallery key: "162Lueckenhalter" must stand under "162".
            if (galleries && !galleries->contains(gal.Text))
                problems.push_back(gwhere + ": the name key \"" + gal.Text +
                                   "\" is not in the gallery table");
            else if (GalleryKeyOf(gal.Text) != key)
                problems.push_back(gwhere + ": the key does not match the number of \"" + gal.Text + "\"");
            if (gal.Img != "thumb_" + key + ".jpg")
                problems.push_back(gwhere + ": the thumbnail is \"" + gal.Img + "\", expected \"thumb_" +
                                   key + ".jpg\"");
            // An empty name has already been reported by the comparison above, so no load is tried
            // for it.
            if (!gal.Img.empty())
                CheckPicture(gwhere, Pictures::ThumbnailPath(gal.Img), Pictures::kThumbWidth,
                             Pictures::kThumbHeight, problems);
            galleryKeys.insert(key);
            usedGalleryTexts.insert(gal.Text);
        }
    }
    // The opposite direction: table entries that nothing in the catalogue refers to. This needs
    // the complete sets, so it comes after the loop over all categories.
    if (categories)
        for (const auto& [key, text] : *categories)
            if (!usedCategoryNames.contains(key))
                problems.push_back("cat.json: no category uses \"" + key + "\"");
    if (galleries)
        for (const auto& [key, text] : *galleries)
            if (!usedGalleryTexts.contains(key))
                problems.push_back("cat.json: no gallery uses \"" + key + "\"");

    // An entry appears only when an image names an existing gallery, so a key that is absent after
    // the loop means a gallery without images.
    std::map<std::string, int> imagesPerGallery;
    std::set<std::string> imageTexts;
    for (const auto& [id, img] : data.img) {
        const std::string where = "img.json: image \"" + id + "\"";
        const std::string parent = img.ParentKey();
        if (!img.Parent)
            problems.push_back(where + " has no gallery");
        else if (!galleryKeys.contains(parent))
            problems.push_back(where + ": the gallery \"" + parent + "\" does not exist");
        else
            ++imagesPerGallery[parent];
        if (img.ImgImg.empty())
            problems.push_back(where + " has no picture");
        else
            CheckPicture(where, Pictures::PicturePath(img.ImgImg), Pictures::kWidth, Pictures::kHeight,
                         problems);
        // insert() reports false in second when the text was already in the set, so the second and
        // later images with the same key are named, not the first.
        if (!imageTexts.insert(img.Text).second)
            problems.push_back(where + ": the image key \"" + img.Text + "\" is used twice");
        if (images && (!images->contains(img.Text + ".Title") || !images->contains(img.Text + ".Descr")))
            problems.push_back(where + ": \"" + img.Text +
                               "\" has no title or description in the image table");
        if (img.Param3D) {
            // The viewer puts the head command first; the image's commands must all execute.
            const auto r = CheckFindings("6|0||" + *img.Param3D);
            // The head command put in front takes up one record, so one is subtracted to count
            // within the image's own string: a stop at record 3 is reported as 2. A string that
            // passes can still carry notes, and these count as problems too, shown without their
            // six-character "note: " prefix.
            if (!r.ok)
                problems.push_back(where + ": Param3D stops at record " + std::to_string(r.stopRecord - 1) +
                                   ": " + r.reason);
            else
                for (const auto& line : r.report)
                    if (line.starts_with("note: "))
                        problems.push_back(where + ": Param3D: " + line.substr(6));
        }
    }
    for (const auto& [id, cat] : data.cat)
        for (const auto& [key, gal] : cat.Galleries)
            if (!imagesPerGallery.contains(key))
                problems.push_back("img.json: the gallery \"" + key + "\" has no images");
    // Looking only at the .Title keys names each unused image text once; a .Descr without its
    // .Title has been reported by CheckTables.
    if (images)
        for (const auto& [key, text] : *images)
            if (key.ends_with(".Title") && !imageTexts.contains(key.substr(0, key.size() - 6)))
                problems.push_back("img.json: no image uses \"" + key.substr(0, key.size() - 6) + "\"");
}

} // namespace

// LoadTables has to run first because it fills t for the other two. An empty result means that no
// check found a problem; otherwise the entries stand in the order the checks ran.
std::vector<std::string> CheckContent(const ContentExpectations& expect) {
    std::vector<std::string> problems;
    Tables t;
    LoadTables(t, problems);
    CheckTables(t, expect, problems);
    CheckCatalogue(t, problems);
    return problems;
}

} // namespace sarnevo
