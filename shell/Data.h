// The gallery catalogue: categories, their galleries and all images, read once from the text
// resources "cat" and "img" (content/cat.json, content/img.json) and never changed afterwards.
//
// Document shapes (UTF-8 JSON; member names match without regard to case, other members are ignored):
//
//   cat.json  { "<category id>": { "Name": "<category key>",
//                                  "Galleries": { "<gallery key>": { "Text": "<gallery table key>",
//                                                                    "Img": "thumb_<gallery key>.jpg" }, ...
//                                                                    } },
//               ... }
//     category id   any string; the home page sorts by it ("01" .. "14")
//     category key  a key of the category table, "001Prophylaxe"
//     gallery key   the decimal number of the gallery table key, no leading zeros: "162" for
//                   "162Lueckenhalter", "2" for "002MundhygieneHilfsmittel"
//
//   img.json  { "<image id>": { "Parent": "<gallery key>", "Text": "<image key>",
//                               "ImgImg": "<image key>.jpg", "Param3D": "<findings string>" }, ... }
//     image id      any string, unused by the screens; we use the image key's number: "233"
//     Parent        a JSON string with the gallery's decimal number ("162"), or null
//     Text          the image key, "t233Lingualbogen" (image table keys "t233Lingualbogen.Title/.Descr")
//     ImgImg        the picture, resource "Gallery/" + ImgImg; sorts the images inside a gallery
//     Param3D       the image's findings string; null or left out when the image has no 3D view
//                   ("" is a 3D view of the plain denture)
//
// Example:
//   cat.json  {"13": {"Name": "053KFOApparaturenHerausnehmbar",
//                     "Galleries": {"162": {"Text": "162Lueckenhalter", "Img": "thumb_162.jpg"}}}}
//   img.json  {"410": {"Parent": "162", "Text": "t410LueckenhalterHerausnehmbar",
//                      "ImgImg": "t410LueckenhalterHerausnehmbar.jpg", "Param3D": "..."}}
#pragma once

#include "shell/Cat.h"
#include "shell/Img.h"
#include "shell/OrderedDict.h"

#include <string>
#include <string_view>

namespace sarnevo {

class Data {
public:
    // Loads and parses the resources "img" and "cat". A missing or broken document leaves both
    // dictionaries empty and error() naming the file and the position.
    Data();
    // Parses the two documents as given; file names are for the error text only.
    static Data FromTexts(std::string_view imgJson, std::string_view catJson,
                          std::string_view imgFile = "img.json", std::string_view catFile = "cat.json");
    // An empty catalogue, nothing loaded.
    static Data Empty();

    OrderedDict<Img> img; // by image id
    OrderedDict<Cat> cat; // by category id

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

private:
    struct NoLoad {};
    explicit Data(NoLoad) {}
    std::string error_;
};

} // namespace sarnevo
