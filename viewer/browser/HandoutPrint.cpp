// The handout in a page: the picture of the view as a download, and the page itself as a print page
// laid out by the browser (page.js), whose print makes the PDF or goes to the tablet's printer. The
// browser shapes the texts in every script with its own fonts, which a PDF writer of ours would have to
// embed. The pictures go to the page as PNG files and the texts as JSON, put into the page as text only.
#include "viewer/Handout.h"

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "viewer/Odontogram.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <fstream>

// clang-format off
EM_JS(int, sarnevo_page_print_handout, (const char* folder, const char* description), {
    try {
        if (!Module.sarnevoPrintHandout) return 0;
        const dir = UTF8ToString(folder);
        const d = JSON.parse(UTF8ToString(description));
        const urls = {};
        for (const name of FS.readdir(dir)) {
            if (!name.endsWith(".png")) continue;
            urls[name] = URL.createObjectURL(new Blob([FS.readFile(dir + "/" + name)], {type : "image/png"}));
        }
        return Module.sarnevoPrintHandout(d, urls) ? 1 : 0;
    } catch (e) {
        console.warn("sarnevo: no print page: " + e);
        return 0;
    }
});
// clang-format on

namespace sarnevo::handout {

namespace fs = std::filesystem;

namespace {
const fs::path kPrintFolder = "/tmp/handout-print";

// Rendered views may carry the frame's alpha; on paper and in a picture file they are opaque.
engine::Image Opaque(engine::Image img) {
    for (auto& p : img.pixels)
        p.a = 255;
    return img;
}

// Each picture as a PNG in the print folder; its name, or empty when it has no picture.
struct Pictures {
    int next = 0;
    std::string error;
    std::string Add(const engine::Image& img) {
        if (img.empty() || !error.empty()) return {};
        const std::string name = std::to_string(next++) + ".png";
        if (!Opaque(img).SavePNG((kPrintFolder / name).string(), &error)) return {};
        return name;
    }
    std::string Add(std::vector<engine::Color32> bottomUp, int w, int h) {
        engine::Image img;
        img.width = w, img.height = h;
        img.pixels = std::move(bottomUp);
        return Add(img);
    }
};

std::string PrintPage(const Page& page, const fs::path& pdfPath) {
    std::error_code ec;
    fs::remove_all(kPrintFolder, ec);
    fs::create_directories(kPrintFolder, ec);
    if (ec) return "cannot make the print folder: " + ec.message();
    Pictures pics;
    using nlohmann::json;
    json d;
    d["paper"] = page.paper == Paper::Letter ? "letter" : "A4";
    // The name the browser proposes when the page is saved as a PDF.
    d["fileTitle"] = CleanText(pdfPath.stem().string());
    d["title"] = CleanText(page.title);
    d["dateLine"] = CleanText(page.dateLine);
    d["practice"] = {{"name", CleanText(page.practice.name)},
                     {"address", CleanText(page.practice.address)},
                     {"phone", CleanText(page.practice.phone)}};
    d["phoneLabel"] = CleanText(page.phoneLabel);
    d["notesLabel"] = CleanText(page.notesLabel);
    d["changedLegend"] = CleanText(page.changedLegend);
    d["views"] = json::array();
    for (const View& v : page.views)
        d["views"].push_back({{"label", CleanText(v.label)}, {"picture", pics.Add(v.image)}});
    // The title stands once: in the header when it is the page's title already.
    const bool titleShown =
        !page.captionTitle.empty() && page.title.find(page.captionTitle) != std::string::npos;
    d["captionTitle"] = titleShown ? std::string() : CleanText(page.captionTitle);
    d["captionText"] = CleanText(page.captionText);
    d["plans"] = json::array();
    for (const PlanSection& s : page.plans) {
        // The chart as sharp on paper as the pictures: its printed width at the print resolution.
        int cw = 0, ch = 0;
        PixelsFor({0, 0, 440, 440 * OdontogramAspect()}, kPrintDpi, cw, ch);
        OdontogramStyle style;
        style.marked = s.marked;
        json lines = json::array();
        for (const std::string& l : s.lines)
            lines.push_back(CleanText(l));
        d["plans"].push_back({{"caption", CleanText(s.caption)},
                              {"chart", pics.Add(RasterOdontogramPixels(s.chart, style, cw, ch), cw, ch)},
                              {"marked", !s.marked.empty()},
                              {"heading", CleanText(s.heading)},
                              {"lines", std::move(lines)},
                              {"picture", pics.Add(s.picture)},
                              {"screen", pics.Add(s.screen)},
                              {"screenCaption", CleanText(s.screenCaption)}});
    }
    if (!pics.error.empty()) return "a picture of the print page could not be written: " + pics.error;
    // Invalid UTF-8 was replaced above, so the text always serialises.
    const std::string text = d.dump();
    const bool shown = sarnevo_page_print_handout(kPrintFolder.c_str(), text.c_str()) != 0;
    fs::remove_all(kPrintFolder, ec);
    return shown ? "" : "the page could not show the print page";
}

std::string Write(const Page& page, const engine::Image& png, const fs::path& pdfPath,
                  const fs::path& pngPath) {
    if (!pngPath.empty()) {
        std::string why;
        if (png.empty()) return "the view has no picture";
        if (!Opaque(png).SavePNG(pngPath.string(), &why)) return why;
        const bool offered = engine::Application::OfferFile(pngPath.string(), pngPath.filename().string());
        std::error_code ec;
        fs::remove(pngPath, ec); // the download has its own copy; the page's memory keeps none
        if (!offered) return "the page could not offer the picture as a download";
    }
    return pdfPath.empty() ? "" : PrintPage(page, pdfPath);
}
} // namespace

bool WritesPdf() {
    return false;
}

// A page has no worker threads: the files are made in this frame, and the future is ready at once.
std::future<std::string> WriteHandout(Page page, engine::Image png, fs::path pdfPath, fs::path pngPath) {
    std::promise<std::string> done;
    done.set_value(Write(page, png, pdfPath, pngPath));
    return done.get_future();
}

} // namespace sarnevo::handout
