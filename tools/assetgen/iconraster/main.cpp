// sarnevo-iconraster: turns the hand-written SVG icons and logos into PNG.
//
//   sarnevo-iconraster IN.svg OUT.png SIZE|WxH
//       one picture at a given pixel size (SIZE is the width; the height keeps the aspect), e.g. the
//       desktop icon at the hicolor sizes
//   sarnevo-iconraster --batch SRC_DIR OUT_DIR N REL.svg...
//       every REL.svg below SRC_DIR at N times its nominal size (its width/height) as
//       OUT_DIR/REL@Nx.png; the asset build runs this
//
// The output is deterministic: the same SVG gives the same bytes. Transparent pixels take the colour
// of the nearest drawn pixel, so that filtering and mipmaps never pull dark fringes into light strokes.
#include <cairo.h>
#include <librsvg/rsvg.h>
#include <stb/stb_image_write.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba; // top row first, straight alpha
};

struct HandleHolder {
    RsvgHandle* h = nullptr;
    HandleHolder() = default;
    HandleHolder(const HandleHolder&) = delete;
    HandleHolder& operator=(const HandleHolder&) = delete;
    ~HandleHolder() {
        if (h) g_object_unref(h);
    }
};

bool Fail(const std::string& what) {
    std::fprintf(stderr, "sarnevo-iconraster: %s\n", what.c_str());
    return false;
}

// The size the SVG says it has, in its own units (its width/height, else its viewBox).
bool NominalSize(RsvgHandle* h, double& w, double& ht) {
    if (rsvg_handle_get_intrinsic_size_in_pixels(h, &w, &ht) && w > 0 && ht > 0) return true;
    gboolean hasW = FALSE, hasH = FALSE, hasViewBox = FALSE;
    RsvgLength lw, lh;
    RsvgRectangle vb;
    rsvg_handle_get_intrinsic_dimensions(h, &hasW, &lw, &hasH, &lh, &hasViewBox, &vb);
    if (hasViewBox && vb.width > 0 && vb.height > 0) {
        w = vb.width;
        ht = vb.height;
        return true;
    }
    return false;
}

// Every fully transparent pixel takes the colour of its nearest well covered pixel (breadth first, so
// the result depends on nothing but the picture). Only fully covered pixels are sources where there are
// any: an edge pixel's colour, stored straight, is only as exact as its alpha allows.
void BleedColour(Picture& p) {
    const int W = p.width, H = p.height;
    const size_t n = static_cast<size_t>(W) * H;
    std::vector<uint8_t> done(n, 0), colour(n * 3, 0);
    std::deque<size_t> queue;
    for (int minAlpha : {255, 128, 1}) {
        for (size_t i = 0; i < n; ++i)
            if (p.rgba[i * 4 + 3] >= minAlpha) {
                done[i] = 1;
                std::memcpy(&colour[i * 3], &p.rgba[i * 4], 3);
                queue.push_back(i);
            }
        if (!queue.empty()) break;
    }
    while (!queue.empty()) {
        const size_t i = queue.front();
        queue.pop_front();
        const int x = static_cast<int>(i % W), y = static_cast<int>(i / W);
        const int nb[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (const auto& q : nb) {
            if (q[0] < 0 || q[0] >= W || q[1] < 0 || q[1] >= H) continue;
            const size_t j = static_cast<size_t>(q[1]) * W + q[0];
            if (done[j]) continue;
            done[j] = 1;
            std::memcpy(&colour[j * 3], &colour[i * 3], 3);
            if (p.rgba[j * 4 + 3] == 0) std::memcpy(&p.rgba[j * 4], &colour[j * 3], 3);
            queue.push_back(j);
        }
    }
}

bool Render(const std::filesystem::path& svg, int outW, int outH, Picture& out, double* nominalW = nullptr,
            double* nominalH = nullptr) {
    HandleHolder handle;
    GError* err = nullptr;
    handle.h = rsvg_handle_new_from_file(svg.c_str(), &err);
    if (!handle.h) {
        const std::string why = err ? err->message : "unreadable";
        if (err) g_error_free(err);
        return Fail(svg.string() + ": " + why);
    }
    double w = 0, h = 0;
    if (!NominalSize(handle.h, w, h)) return Fail(svg.string() + ": no width/height or viewBox");
    if (nominalW) *nominalW = w;
    if (nominalH) *nominalH = h;
    if (outW <= 0) return true; // size query only
    if (outH <= 0) outH = std::max(1, static_cast<int>(std::lround(outW * h / w)));
    if (outW > 8192 || outH > 8192) return Fail(svg.string() + ": output larger than 8192 pixels");

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, outW, outH);
    cairo_t* cr = cairo_create(surface);
    const RsvgRectangle viewport{0, 0, static_cast<double>(outW), static_cast<double>(outH)};
    const gboolean ok = rsvg_handle_render_document(handle.h, cr, &viewport, &err);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    if (!ok || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        const std::string why = err ? err->message : "cairo failed";
        if (err) g_error_free(err);
        cairo_surface_destroy(surface);
        return Fail(svg.string() + ": " + why);
    }
    // Cairo keeps premultiplied native-endian ARGB words; PNG and the engine want straight RGBA bytes.
    out.width = outW;
    out.height = outH;
    out.rgba.assign(static_cast<size_t>(outW) * outH * 4, 0);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < outH; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < outW; ++x) {
            const uint32_t px = row[x];
            const uint32_t a = px >> 24;
            uint8_t* o = &out.rgba[(static_cast<size_t>(y) * outW + x) * 4];
            if (a == 0) continue;
            auto un = [a](uint32_t c) {
                return static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
            };
            o[0] = un((px >> 16) & 0xff);
            o[1] = un((px >> 8) & 0xff);
            o[2] = un(px & 0xff);
            o[3] = static_cast<uint8_t>(a);
        }
    }
    cairo_surface_destroy(surface);
    BleedColour(out);
    return true;
}

bool WritePng(const std::filesystem::path& file, const Picture& p) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // Write beside and rename, so that an interrupted build never leaves half a picture.
    const std::filesystem::path tmp = file.string() + ".part";
    if (!stbi_write_png(tmp.c_str(), p.width, p.height, 4, p.rgba.data(), p.width * 4))
        return Fail(file.string() + ": could not be written");
    std::filesystem::rename(tmp, file, ec);
    if (ec) return Fail(file.string() + ": " + ec.message());
    return true;
}

bool ParseSize(const char* s, int& w, int& h) {
    char* end = nullptr;
    const long a = std::strtol(s, &end, 10);
    if (end == s || a <= 0 || a > 8192) return false;
    w = static_cast<int>(a);
    h = 0;
    if (*end == 0) return true;
    if (*end != 'x') return false;
    const char* rest = end + 1;
    const long b = std::strtol(rest, &end, 10);
    if (end == rest || *end != 0 || b <= 0 || b > 8192) return false;
    h = static_cast<int>(b);
    return true;
}

int Usage() {
    std::fprintf(stderr, "usage: sarnevo-iconraster IN.svg OUT.png SIZE|WxH\n"
                         "       sarnevo-iconraster --batch SRC_DIR OUT_DIR N REL.svg...\n");
    return 2;
}

int Batch(int argc, char** argv) {
    if (argc < 6) return Usage();
    const std::filesystem::path src = argv[2], dst = argv[3];
    const int n = std::atoi(argv[4]);
    if (n < 1 || n > 16) return Fail("N must be 1 to 16"), 2;
    int failed = 0;
    for (int i = 5; i < argc; ++i) {
        const std::filesystem::path rel = argv[i];
        if (rel.extension() != ".svg") {
            Fail(rel.string() + ": not an .svg file");
            ++failed;
            continue;
        }
        double w = 0, h = 0;
        Picture p;
        if (!Render(src / rel, 0, 0, p, &w, &h)) {
            ++failed;
            continue;
        }
        // Nominal sizes are whole canvas units; a fraction would blur every edge.
        if (std::fabs(w - std::round(w)) > 1e-6 || std::fabs(h - std::round(h)) > 1e-6) {
            Fail(rel.string() + ": nominal size is not a whole number of units");
            ++failed;
            continue;
        }
        const int pw = static_cast<int>(std::lround(w)) * n, ph = static_cast<int>(std::lround(h)) * n;
        std::filesystem::path out = dst / rel;
        out.replace_extension();
        out += "@" + std::to_string(n) + "x.png";
        if (!Render(src / rel, pw, ph, p) || !WritePng(out, p)) ++failed;
    }
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--batch") == 0) return Batch(argc, argv);
    if (argc != 4) return Usage();
    int w = 0, h = 0;
    if (!ParseSize(argv[3], w, h)) return Usage();
    Picture p;
    if (!Render(argv[1], w, h, p) || !WritePng(argv[2], p)) return 1;
    return 0;
}
