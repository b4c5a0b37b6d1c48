// sarnevo-picgen <asset folder> [--only KEY,...] [--out DIR] [--sheets DIR --font FILE] [--stamp FILE]
//
// Renders every gallery picture and thumbnail into <asset folder>/Gallery with the app's own renderer
// and scene model: an image with a findings string shows exactly what its 3D button shows, one without
// shows its composition (head scene and props). A gallery's thumbnail is the picture that best shows
// its subject, cropped to a square around the subject. Fails, naming the image, when a picture cannot be
// made.
//
//   --only   only these image keys (and the thumbnails whose picture is among them)
//   --out    where Gallery/ is written (default: the asset folder)
//   --sheets a contact sheet per gallery (g<key>.png: pictures with key and title, then the thumbnail),
//            drawn with --font
//   --before with --sheets: a folder holding an earlier Gallery/; each picture is shown beside its
//            earlier version, for reviewing a change
#include "Compositions.h"
#include "Sheet.h"
#include "Studio.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "gallery/Pictures.h"
#include "scene/FindingsCheck.h"
#include "shell/Data.h"
#include "shell/Global.h"
#include "shell/Lang.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// The square of the picture around its subject: the box of the pixels that are not background (the
// denture on its plain background), widened a little; a picture that is subject from edge to edge
// (the head) keeps its centre. Box-filtered down to the thumbnail's size.
std::shared_ptr<engine::Texture2D> Thumbnail(const engine::Texture2D& pic, engine::Color32 bg) {
    using sarnevo::Pictures::kThumbHeight;
    using sarnevo::Pictures::kThumbWidth;
    const int w = pic.width(), h = pic.height();
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    const auto& px = pic.pixels32();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto c = px[static_cast<size_t>(y) * w + x];
            if (std::abs(c.r - bg.r) + std::abs(c.g - bg.g) + std::abs(c.b - bg.b) <= 24) continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    float cx = w * 0.5f, cy = h * 0.5f, side = static_cast<float>(std::min(w, h));
    if (x1 >= x0) {
        cx = (x0 + x1 + 1) * 0.5f, cy = (y0 + y1 + 1) * 0.5f;
        side = std::clamp(std::max(x1 - x0 + 1, y1 - y0 + 1) * 1.08f, std::min(w, h) * 0.4f,
                          static_cast<float>(std::min(w, h)));
    }
    const float left = std::clamp(cx - side * 0.5f, 0.0f, w - side);
    const float bottom = std::clamp(cy - side * 0.5f, 0.0f, h - side);
    const float step = side / kThumbWidth;
    std::vector<engine::Color32> out(static_cast<size_t>(kThumbWidth) * kThumbHeight);
    for (int y = 0; y < kThumbHeight; ++y)
        for (int x = 0; x < kThumbWidth; ++x) {
            const int sx0 = static_cast<int>(left + x * step),
                      sx1 = std::max(sx0 + 1, static_cast<int>(left + (x + 1) * step));
            const int sy0 = static_cast<int>(bottom + y * step),
                      sy1 = std::max(sy0 + 1, static_cast<int>(bottom + (y + 1) * step));
            int sum[3] = {0, 0, 0}, n = 0;
            for (int j = sy0; j < std::min(sy1, h); ++j)
                for (int i = sx0; i < std::min(sx1, w); ++i) {
                    const auto c = px[static_cast<size_t>(j) * w + i];
                    sum[0] += c.r, sum[1] += c.g, sum[2] += c.b, ++n;
                }
            n = std::max(n, 1);
            out[static_cast<size_t>(y) * kThumbWidth + x] = {static_cast<uint8_t>((sum[0] + n / 2) / n),
                                                             static_cast<uint8_t>((sum[1] + n / 2) / n),
                                                             static_cast<uint8_t>((sum[2] + n / 2) / n), 255};
        }
    return std::make_shared<engine::Texture2D>(kThumbWidth, kThumbHeight, std::move(out), false);
}

// The sheets' font draws ASCII only: dashes and quotes become their ASCII forms, other letters a '?'.
std::string Ascii(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        const std::string ch = s.substr(i, n);
        i += n - 1;
        out += ch == "\u2013" || ch == "\u2014" ? "-" : ch == "\u2019" ? "'" : "?";
    }
    return out;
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
    std::string sheets, font, stamp, before;
    fs::path out = root;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string opt = argv[i], val = argv[i + 1];
        if (opt == "--only")
            only = SplitList(val);
        else if (opt == "--out")
            out = val;
        else if (opt == "--sheets")
            sheets = val;
        else if (opt == "--before")
            before = val;
        else if (opt == "--font")
            font = val;
        else if (opt == "--stamp")
            stamp = val;
        else
            return Fail("unknown option " + opt);
    }
    if ((argc - 2) % 2 != 0) return Fail("option " + std::string(argv[argc - 1]) + " needs a value");

    engine::Log::SetEcho(false);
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
        if (!only.empty() && !only.contains(img.Text)) continue;
        const std::string name = "image \"" + id + "\" (" + img.Text + ")";
        const picgen::Composition* comp = img.Param3D ? nullptr : picgen::FindComposition(img.Text);
        if (!img.Param3D && !comp) {
            std::fprintf(stderr, "picgen: %s: no findings string and no composition, so no picture\n",
                         name.c_str());
            ++failures;
            continue;
        }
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
        if (comp && comp->stage) comp->stage(studio);
        auto pic = studio.Render();
        studio.Clear();
        if (!WritePicture(*pic, out / sarnevo::Pictures::PicturePath(img.ImgImg), &error)) {
            std::fprintf(stderr, "picgen: %s: %s\n", name.c_str(), error.c_str());
            ++failures;
            continue;
        }
        byFile[img.ImgImg] = pic;
        (comp ? composed : rendered).emplace_back(img.Text, pic);
    }

    // Thumbnails: the picture that best shows the gallery's subject (the first in the viewer's order,
    // by file name, unless the table names another), framed on the subject.
    const engine::Color32 bg = engine::Color32::From(sarnevo::Global::bgColor3D);
    int thumbs = 0;
    const sarnevo::Lang lang;
    for (const auto& [cid, cat] : data.cat)
        for (const auto& [key, gal] : cat.Galleries) {
            std::vector<std::pair<std::string, std::string>> files; // ImgImg, key
            for (const auto& [id, img] : data.img)
                if (img.ParentKey() == key) files.emplace_back(img.ImgImg, img.Text);
            std::sort(files.begin(), files.end());
            std::string chosen = files.empty() ? "" : files.front().first;
            if (const char* pick = picgen::ThumbnailPicture(key)) {
                chosen.clear();
                for (const auto& [file, text] : files)
                    if (text == pick) chosen = file;
                if (chosen.empty()) {
                    std::fprintf(stderr,
                                 "picgen: gallery \"%s\": its thumbnail picture %s is not in the gallery\n",
                                 key.c_str(), pick);
                    ++failures;
                    continue;
                }
            }
            if (!sheets.empty()) {
                std::vector<picgen::Labelled> cells;
                for (const auto& [file, text] : files)
                    if (byFile.contains(file)) {
                        if (!before.empty()) {
                            std::ifstream in(fs::path(before) / "Gallery" / file, std::ios::binary);
                            const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                                             std::istreambuf_iterator<char>()};
                            auto old = std::make_shared<engine::Texture2D>(1, 1, false);
                            if (old->LoadImage(bytes)) cells.emplace_back("before", old);
                        }
                        const auto t = lang.languageImageEN.find(text + ".Title");
                        cells.emplace_back(text.substr(0, 4) + " " +
                                               Ascii((t == lang.languageImageEN.end() ? text : t->second)),
                                           byFile.at(file));
                    }
                if (!cells.empty()) {
                    if (byFile.contains(chosen))
                        cells.emplace_back("thumbnail", Thumbnail(*byFile.at(chosen), bg));
                    const auto g = lang.languageGalleryEN.find(gal.Text);
                    std::string heading =
                        "Gallery " + key + ": " + (g == lang.languageGalleryEN.end() ? gal.Text : g->second);
                    while (!heading.empty() && std::isspace(static_cast<unsigned char>(heading.back())))
                        heading.pop_back(); // some names end in tabs
                    heading = Ascii(heading);
                    if (!picgen::WriteSheet(cells, heading, sheets + "/g" + key + ".png", font, &error,
                                            before.empty() ? 3 : 4))
                        return Fail(error);
                }
            }
            if (chosen.empty() || !byFile.contains(chosen)) {
                if (only.empty()) {
                    std::fprintf(stderr, "picgen: gallery \"%s\": no picture for the thumbnail %s\n",
                                 key.c_str(), gal.Img.c_str());
                    ++failures;
                }
                continue;
            }
            if (!WritePicture(*Thumbnail(*byFile.at(chosen), bg),
                              out / sarnevo::Pictures::ThumbnailPath(gal.Img), &error)) {
                std::fprintf(stderr, "picgen: gallery \"%s\": %s\n", key.c_str(), error.c_str());
                ++failures;
                continue;
            }
            ++thumbs;
        }
    studio.Close();

    if (failures > 0) return Fail(std::to_string(failures) + " picture(s) could not be made");
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("picgen: %zu rendered and %zu composed pictures, %d thumbnails; %.1f s\n", rendered.size(),
                composed.size(), thumbs, secs);
    if (!stamp.empty())
        std::ofstream(stamp) << "pictures " << byFile.size() << ", thumbnails " << thumbs << "\n";
    return 0;
}
