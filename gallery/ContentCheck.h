// Checks the shipped content as a whole: the ten language tables, the catalogue documents, the
// findings strings of the images and the pictures and thumbnails they name (present, decodable, of
// their size). Run by the content tests and by `sarnevo content check`.
#pragma once

#include <string>
#include <vector>

namespace sarnevo {

struct ContentExpectations {
    // Keys per table: main, category, gallery, image, message.
    int mainKeys = 46, categoryKeys = 14, galleryKeys = 105, imageKeys = 642, messageKeys = 29;
    int titleMin = 6, titleMax = 60;   // image titles, in characters
    int descrMin = 63, descrMax = 283; // image descriptions, in characters
    int maxTrailingTabs = 10;          // gallery names
};

// One line per problem, each naming the file it is about; empty when the content is sound.
// Reads everything through the resource root that is set.
std::vector<std::string> CheckContent(const ContentExpectations& expect = {});

// Length in characters (code points) of UTF-8 text.
int Utf8Length(const std::string& s);

} // namespace sarnevo
