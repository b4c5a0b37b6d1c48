// sarnevo-picgen <asset folder> [--only KEY,...] [--out DIR] [--sheets DIR --font FILE] [--stamp FILE]
//
// Renders every gallery picture and thumbnail into <asset folder>/Gallery with the app's own renderer
// and scene model: an image with a findings string shows exactly what its 3D button shows, one without
// shows its composition (head scene and props). A gallery's thumbnail is its first picture, cropped to
// the thumbnail's square. Fails, naming the image, when a picture cannot be made.
//
//   --only   only these image keys (and the thumbnails whose first picture is among them)
//   --out    where Gallery/ is written (default: the asset folder)
//   --sheets contact sheets of the pictures, 6 x 4 per sheet with their keys, drawn with --font
#include "Compositions.h"
#include "Sheet.h"
#include "Studio.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "gallery/Data.h"
#include "gallery/Pictures.h"
#include "scene/FindingsCheck.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Returns the exit status, so that main can report and leave in one statement; wrong usage exits
// with 2 instead.
int Fail(const std::string& why) {
    std::fprintf(stderr, "picgen: %s\n", why.c_str());
    return 1;
}

// Only the name is lowered, so the suffix must be given in lower case. The unsigned char parameter
// matters because std::tolower is undefined for negative values, which plain char can hold for
// non-ASCII bytes.
bool EndsWith(std::string s, const char* suffix) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s.ends_with(suffix);
}

// Encodes by the file name's extension and replaces the file only once it is complete.
bool WritePicture(const engine::Texture2D& t, const fs::path& file, std::string* error) {
    std::vector<uint8_t> bytes;
    const std::string name = file.filename().string();
    if (EndsWith(name, ".jpg") || EndsWith(name, ".jpeg"))
        bytes = t.EncodeToJPG(90);
    else if (EndsWith(name, ".png"))
        bytes = t.EncodeToPNG();
    else {
        *error = "the file name has neither .jpg nor .png";
        return false;
    }
    // Stopping here keeps an earlier good picture from being replaced by an empty file.
    if (bytes.empty()) {
        *error = "the picture could not be encoded";
        return false;
    }
    std::error_code ec;
    // The error code is not examined at this point: if the folder is missing, opening the stream
    // below fails and that is reported.
    fs::create_directories(file.parent_path(), ec);
    // The temporary file lies beside its target, so the rename stays within one file system and
    // needs no copying.
    const fs::path tmp = file.string() + ".part";
    {
        // The enclosing block closes the file before the rename.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            *error = "cannot write " + tmp.string();
            return false;
        }
    }
    fs::rename(tmp, file, ec);
    if (ec) {
        *error = "cannot replace " + file.string() + ": " + ec.message();
        return false;
    }
    return true;
}

// The centre of the picture in the thumbnail's shape, box-filtered down to the thumbnail's size.
std::shared_ptr<engine::Texture2D> Thumbnail(const engine::Texture2D& pic) {
    using sarnevo::Pictures::kThumbHeight;
    using sarnevo::Pictures::kThumbWidth;
    // A whole-number scale lets each thumbnail pixel average a full square of source pixels. For a
    // 1024 x 768 picture and a 128 x 128 thumbnail it is min(8, 6) = 6, so the middle 768 x 768 is
    // used, with x0 = 128 and y0 = 0. The picture must be at least as large as the thumbnail,
    // since the average divides by the square of the scale.
    const int scale = std::min(pic.width() / kThumbWidth, pic.height() / kThumbHeight);
    const int x0 = (pic.width() - kThumbWidth * scale) / 2, y0 = (pic.height() - kThumbHeight * scale) / 2;
    std::vector<engine::Color32> px(static_cast<size_t>(kThumbWidth) * kThumbHeight);
    for (int y = 0; y < kThumbHeight; ++y)
        for (int x = 0; x < kThumbWidth; ++x) {
            int sum[3] = {0, 0, 0};
            for (int j = 0; j < scale; ++j)
                for (int i = 0; i < scale; ++i) {
                    const auto c = pic.GetPixel32(x0 + x * scale + i, y0 + y * scale + j);
                    sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
                }
            // Adding n / 2 rounds to the nearest value instead of down: a sum of 100 over 36
            // pixels gives 118 / 36 = 3, not 2.
            const int n = scale * scale;
            px[static_cast<size_t>(y) * kThumbWidth + x] = {static_cast<uint8_t>((sum[0] + n / 2) / n),
                                                            static_cast<uint8_t>((sum[1] + n / 2) / n),
                                                            static_cast<uint8_t>((sum[2] + n / 2) / n), 255};
        }
    return std::make_shared<engine::Texture2D>(kThumbWidth, kThumbHeight, std::move(px), false);
}

// Empty items vanish and duplicates merge, so "A,,B,A" gives A and B. Spaces are kept as part of a
// key.
std::set<std::string> SplitList(const std::string& s) {
    std::set<std::string> out;
    std::stringstream in(s);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) out.insert(item);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: %s <asset folder> [--only KEY,...] [--sheets DIR --font FILE] [--stamp FILE]\n",
                     argv[0]);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const fs::path root = argv[1];
    std::set<std::string> only;
    std::string sheets, font, stamp;
    fs::path out = root;
    // Options come in pairs. The bound i + 1 < argc leaves a last option without a value unread,
    // and the parity check after the loop then reports it by name.
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string opt = argv[i], val = argv[i + 1];
        if (opt == "--only")
            only = SplitList(val);
        else if (opt == "--out")
            out = val;
        else if (opt == "--sheets")
            sheets = val;
        else if (opt == "--font")
            font = val;
        else if (opt == "--stamp")
            stamp = val;
        else
            return Fail("unknown option " + opt);
    }
    if ((argc - 2) % 2 != 0) return Fail("option " + std::string(argv[argc - 1]) + " needs a value");

    engine::Log::SetEcho(false);
    // The root must be set before the studio opens, because the head scene is loaded from it.
    // --out changes only where pictures are written, never where assets are read.
    engine::Resources::SetRoot(root);
    const sarnevo::Data data;
    if (!data.ok()) return Fail(data.error());

    picgen::Studio studio;
    std::string error;
    if (!studio.Open(&error)) return Fail("headless rendering unavailable: " + error);

    std::map<std::string, std::shared_ptr<engine::Texture2D>> byFile; // ImgImg -> picture
    std::vector<picgen::Labelled> rendered, composed;
    int failures = 0;
    for (const auto& [id, img] : data.img) {
        // The filter compares the image key, not the id that indexes the table; an empty set lets
        // every image through.
        if (!only.empty() && !only.contains(img.Text)) continue;
        const std::string name = "image \"" + id + "\" (" + img.Text + ")";
        // An image's own findings string takes precedence, and a composition is looked up only
        // without one. From here on a non-null comp marks a composed picture.
        const picgen::Composition* comp = img.Param3D ? nullptr : picgen::FindComposition(img.Text);
        if (!img.Param3D && !comp) {
            std::fprintf(stderr, "picgen: %s: no findings string and no composition, so no picture\n",
                         name.c_str());
            ++failures;
            continue;
        }
        // Both kinds of picture take the same path, so a composition's string is checked as
        // strictly as an image's own before it reaches the scene. A failure is counted and the
        // loop goes on, so one run reports all the bad images.
        const std::string findings = "6|0||" + (img.Param3D ? *img.Param3D : comp->findings);
        const auto check = sarnevo::CheckFindings(findings);
        if (!check.ok) {
            std::fprintf(stderr, "picgen: %s: the findings string stops at record %d: %s\n", name.c_str(),
                         check.stopRecord, check.reason.c_str());
            ++failures;
            continue;
        }
        if (!studio.Apply(findings, &error)) {
            std::fprintf(stderr, "picgen: %s: %s\n", name.c_str(), error.c_str());
            ++failures;
            continue;
        }
        // Props are staged after Apply because they are placed by the posed teeth and jaws. Clear
        // comes straight after rendering and before the file is written, so a failed write cannot
        // leave props or hidden objects behind for the next picture.
        if (comp && comp->stage) comp->stage(studio);
        auto pic = studio.Render();
        studio.Clear();
        if (!WritePicture(*pic, out / sarnevo::Pictures::PicturePath(img.ImgImg), &error)) {
            std::fprintf(stderr, "picgen: %s: %s\n", name.c_str(), error.c_str());
            ++failures;
            continue;
        }
        // Only pictures that reached the disk are recorded, so thumbnails and contact sheets are
        // not made from failed ones.
        byFile[img.ImgImg] = pic;
        (comp ? composed : rendered).emplace_back(img.Text, pic);
    }

    // Thumbnails: the first picture of each gallery in the viewer's order (by file name).
    int thumbs = 0;
    for (const auto& [cid, cat] : data.cat)
        for (const auto& [key, gal] : cat.Galleries) {
            // All images of the gallery are listed, including those filtered out or failed. If the
            // true first picture was not rendered, no thumbnail is made, rather than one from the
            // wrong picture.
            std::vector<std::string> files;
            for (const auto& [id, img] : data.img)
                if (img.ParentKey() == key) files.push_back(img.ImgImg);
            // The order is by character, so "10.jpg" comes before "2.jpg".
            std::sort(files.begin(), files.end());
            if (files.empty() || !byFile.contains(files.front())) {
                // Under --only a missing first picture is expected and passed over. In a full run
                // it counts as a failure of its own, so an image that fails as the first of its
                // gallery adds two to the total.
                if (only.empty()) {
                    std::fprintf(stderr, "picgen: gallery \"%s\": no first picture for the thumbnail %s\n",
                                 key.c_str(), gal.Img.c_str());
                    ++failures;
                }
                continue;
            }
            if (!WritePicture(*Thumbnail(*byFile.at(files.front())),
                              out / sarnevo::Pictures::ThumbnailPath(gal.Img), &error)) {
                std::fprintf(stderr, "picgen: gallery \"%s\": %s\n", key.c_str(), error.c_str());
                ++failures;
                continue;
            }
            ++thumbs;
        }
    studio.Close();

    // The sheets are written even when some pictures failed, so the ones that worked can still be
    // looked at. The two lists have different stems and do not overwrite each other.
    if (!sheets.empty()) {
        if (!picgen::WriteSheets(composed, sheets, "composed", font, &error) ||
            !picgen::WriteSheets(rendered, sheets, "rendered", font, &error))
            return Fail(error);
    }
    if (failures > 0) return Fail(std::to_string(failures) + " picture(s) could not be made");
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("picgen: %zu rendered and %zu composed pictures, %d thumbnails; %.1f s\n", rendered.size(),
                composed.size(), thumbs, secs);
    // Reached only when nothing failed. The picture count is the number of distinct file names, so
    // images sharing one file count once here but separately in the line printed above.
    if (!stamp.empty())
        std::ofstream(stamp) << "pictures " << byFile.size() << ", thumbnails " << thumbs << "\n";
    return 0;
}
