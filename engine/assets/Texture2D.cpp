#include "engine/assets/Texture2D.h"

#include "engine/core/OutputFile.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstring>

namespace engine {

Texture2D::Texture2D(int width, int height, bool mipmap)
    : width_(std::max(0, width)), height_(std::max(0, height)), mipmap_(mipmap),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_)) {}

Texture2D::Texture2D(int width, int height, std::vector<Color32> pixels, bool mipmap)
    : width_(std::max(0, width)), height_(std::max(0, height)), mipmap_(mipmap), pixels_(std::move(pixels)) {
    pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
}

Color32 Texture2D::GetPixel32(int x, int y) const {
    if (width_ == 0 || height_ == 0) return {};
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    return pixels_[static_cast<size_t>(y) * width_ + x];
}

void Texture2D::SetPixel32(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y) * width_ + x] = c;
}

bool Texture2D::GetPixels32(int x, int y, int w, int h, std::vector<Color32>& out) const {
    if (x < 0 || y < 0 || w < 0 || h < 0 || x + w > width_ || y + h > height_) return false;
    out.resize(static_cast<size_t>(w) * h);
    for (int r = 0; r < h; ++r)
        std::memcpy(&out[static_cast<size_t>(r) * w], &pixels_[static_cast<size_t>(y + r) * width_ + x],
                    sizeof(Color32) * static_cast<size_t>(w));
    return true;
}

bool Texture2D::SetPixels32(int x, int y, int w, int h, std::span<const Color32> block) {
    if (x < 0 || y < 0 || w < 0 || h < 0 || x + w > width_ || y + h > height_) return false;
    if (block.size() != static_cast<size_t>(w) * static_cast<size_t>(h)) return false;
    for (int r = 0; r < h; ++r)
        std::memcpy(&pixels_[static_cast<size_t>(y + r) * width_ + x], &block[static_cast<size_t>(r) * w],
                    sizeof(Color32) * static_cast<size_t>(w));
    return true;
}

void Texture2D::Fill(Color32 c) {
    std::fill(pixels_.begin(), pixels_.end(), c);
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
    if (width_ == 0 || height_ == 0) return Color::clear();
    auto wrap = [&](int i, int n) {
        if (wrapMode == WrapMode::Clamp) return std::clamp(i, 0, n - 1);
        int m = i % n;
        return m < 0 ? m + n : m;
    };
    const float fx = u * width_ - 0.5f, fy = v * height_ - 0.5f;
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - x0, ty = fy - y0;
    auto px = [&](int x, int y) {
        return pixels_[static_cast<size_t>(wrap(y, height_)) * width_ + wrap(x, width_)].ToColor();
    };
    auto mix = [](Color a, Color b, float t) {
        return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                     a.a + (b.a - a.a) * t};
    };
    return mix(mix(px(x0, y0), px(x0 + 1, y0), tx), mix(px(x0, y0 + 1), px(x0 + 1, y0 + 1), tx), ty);
}

void Texture2D::Reinitialize(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    pixels_.assign(static_cast<size_t>(width_) * height_, Color32{0, 0, 0, 0});
    ++version_;
}

void Texture2D::Apply(bool updateMipmaps) {
    // Mipmaps exist only for textures made with them; updateMipmaps=false keeps the old levels' intent.
    mipmapsDirty_ = mipmap_ && updateMipmaps;
    ++version_;
}

bool Texture2D::LoadImage(std::span<const uint8_t> bytes, std::string* error) {
    auto t = DecodeImage(bytes, error);
    if (!t) return false;
    width_ = t->width_;
    height_ = t->height_;
    pixels_ = std::move(t->pixels_);
    ++version_;
    return true;
}

namespace {
// The signatures the decoder itself goes by: PNG's eight bytes; for JPEG 0xFF, any number of fill
// bytes 0xFF, then 0xD8.
bool IsPngOrJpeg(std::span<const uint8_t> b) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (b.size() >= 8 && std::memcmp(b.data(), kPng, 8) == 0) return true;
    size_t i = 0;
    if (b.size() < 2 || b[0] != 0xFF) return false;
    while (i < b.size() && b[i] == 0xFF)
        ++i;
    return i < b.size() && b[i] == 0xD8;
}

// The installed JPEG decoder trusts the tables a file brings: a Huffman table that claims more than
// 256 codes writes past the table's arrays, and a scan that uses a Huffman or quantisation table the
// file never defined reads memory nobody wrote (table indices far outside the table). Such files are
// refused before the decoder sees them. The walk follows the decoder: segments by their length,
// tables within a segment while its length lasts (the counts read even where the length or the file
// says otherwise), markers found in scan data, tables defined in file order. Returns why, or nothing.
std::string JpegTableProblem(std::span<const uint8_t> b) {
    const size_t n = b.size();
    size_t i = 0;
    while (i < n && b[i] == 0xFF)
        ++i;
    if (i == 0 || i == n || b[i] != 0xD8) return {}; // not a JPEG file
    ++i;
    auto at = [&](size_t k) -> unsigned { return k < n ? b[k] : 0; }; // past the end: zeros
    bool huffman[2][4] = {}, quant[4] = {}, progressive = false;
    unsigned compId[4] = {}, compQuant[4] = {};
    size_t comps = 0;
    while (i + 1 < n) {
        if (b[i] != 0xFF) {
            ++i; // scan data
            continue;
        }
        const uint8_t m = b[i + 1];
        if (m == 0xFF) {
            ++i; // fill byte
            continue;
        }
        if (m == 0x00 || m == 0x01 || m == 0xD8 || (m >= 0xD0 && m <= 0xD7)) {
            i += 2; // a stuffed 0xFF, or a marker without a length
            continue;
        }
        if (m == 0xD9 || i + 3 >= n) return {}; // end of image
        const size_t len = static_cast<size_t>(b[i + 2]) << 8 | b[i + 3];
        const size_t p0 = i + 4;
        if (m == 0xC4) { // Huffman tables
            long left = static_cast<long>(len) - 2;
            for (size_t p = p0; left > 0 && p < n;) {
                size_t codes = 0;
                for (size_t k = 1; k <= 16; ++k)
                    codes += at(p + k);
                if (codes > 256) return "a Huffman table has more than 256 codes";
                if ((b[p] >> 4) <= 1 && (b[p] & 15) <= 3) huffman[b[p] >> 4][b[p] & 15] = true;
                left -= static_cast<long>(17 + codes);
                p += 17 + codes;
            }
        } else if (m == 0xDB) { // quantisation tables
            long left = static_cast<long>(len) - 2;
            for (size_t p = p0; left > 0 && p < n;) {
                if ((b[p] & 15) <= 3) quant[b[p] & 15] = true;
                const size_t size = (b[p] >> 4) ? 129 : 65;
                left -= static_cast<long>(size);
                p += size;
            }
        } else if (m >= 0xC0 && m <= 0xC2) { // frame: components and their quantisation tables
            progressive = m == 0xC2;
            comps = std::min<size_t>(at(p0 + 5), 4);
            for (size_t c = 0; c < comps; ++c) {
                compId[c] = at(p0 + 6 + 3 * c);
                compQuant[c] = at(p0 + 8 + 3 * c);
            }
        } else if (m == 0xDA) { // scan: the tables it decodes with must exist
            const size_t count = at(p0);
            const unsigned start = at(p0 + 1 + 2 * count), high = at(p0 + 3 + 2 * count) >> 4;
            const bool needDc = !progressive || (start == 0 && high == 0),
                       needAc = !progressive || start != 0;
            for (size_t k = 0; k < count && k < 4; ++k) {
                const unsigned id = at(p0 + 1 + 2 * k), tables = at(p0 + 2 + 2 * k);
                for (size_t c = 0; c < comps; ++c)
                    if (compId[c] == id && compQuant[c] <= 3 && !quant[compQuant[c]])
                        return "a scan uses a quantisation table the file does not define";
                if (((tables >> 4) <= 3 && needDc && !huffman[0][tables >> 4]) ||
                    ((tables & 15) <= 3 && needAc && !huffman[1][tables & 15]))
                    return "a scan uses a Huffman table the file does not define";
            }
        }
        i += 2 + len;
    }
    return {};
}

// The installed PNG decoder reserves room for a data chunk as long as the chunk's length field says,
// before it reads it: 141 bytes that claim a 2 GB chunk make it ask for 2 GB. Every chunk of a file
// in memory must fit in the file.
bool PngChunksFit(std::span<const uint8_t> b) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const size_t n = b.size();
    if (n < 8 || std::memcmp(b.data(), kSignature, 8) != 0) return true; // not a PNG file
    for (size_t i = 8; i + 8 <= n;) {
        const size_t len = static_cast<size_t>(b[i]) << 24 | static_cast<size_t>(b[i + 1]) << 16 |
                           static_cast<size_t>(b[i + 2]) << 8 | b[i + 3];
        if (len > n - i - 8 || n - i - 8 - len < 4) return false; // data and check sum past the end
        if (std::memcmp(&b[i + 4], "IEND", 4) == 0) return true;
        i += 12 + len;
    }
    return true;
}
} // namespace

std::shared_ptr<Texture2D> DecodeImage(std::span<const uint8_t> bytes, std::string* error, int maxSide) {
    auto fail = [&](std::string why) -> std::shared_ptr<Texture2D> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    if (bytes.empty()) return fail("no image data");
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) return fail("image data too large");
    // Only the two formats there are: the installed decoder reads a dozen more, whose readers nobody
    // here needs and whose faults (integer overflows in the PNM header, to begin with) outside input
    // would otherwise reach.
    if (!IsPngOrJpeg(bytes)) return fail("not a PNG or JPEG image");
    // Before any look at the header: reading the header already builds the tables.
    if (const std::string why = JpegTableProblem(bytes); !why.empty())
        return fail("not a usable JPEG image (" + why + ")");
    if (!PngChunksFit(bytes))
        return fail("not a usable PNG image (a chunk reaches past the end of the file)");
    int w = 0, h = 0, comp = 0;
    const int len = static_cast<int>(bytes.size());
    if (!stbi_info_from_memory(bytes.data(), len, &w, &h, &comp))
        return fail(std::string("not a PNG or JPEG image (") +
                    (stbi_failure_reason() ? stbi_failure_reason() : "?") + ")");
    if (w <= 0 || h <= 0 || w > maxSide || h > maxSide)
        return fail("image of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is larger than " +
                    std::to_string(maxSide) + " x " + std::to_string(maxSide));
    unsigned char* data = stbi_load_from_memory(bytes.data(), len, &w, &h, &comp, 4);
    if (!data)
        return fail(std::string("image could not be decoded (") +
                    (stbi_failure_reason() ? stbi_failure_reason() : "?") + ")");
    auto t = std::make_shared<Texture2D>(w, h, true);
    // Files store the top row first; textures keep the bottom row first.
    for (int y = 0; y < h; ++y)
        std::memcpy(&t->pixels32()[static_cast<size_t>(h - 1 - y) * w], data + static_cast<size_t>(y) * w * 4,
                    static_cast<size_t>(w) * 4);
    stbi_image_free(data);
    return t;
}

namespace {
void AppendBytes(void* ctx, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(ctx);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}
} // namespace

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
    std::vector<uint8_t> out;
    if (width_ == 0 || height_ == 0) return out;
    std::vector<uint8_t> rows(static_cast<size_t>(width_) * height_ * 4);
    for (int y = 0; y < height_; ++y)
        std::memcpy(&rows[static_cast<size_t>(height_ - 1 - y) * width_ * 4],
                    &pixels_[static_cast<size_t>(y) * width_], static_cast<size_t>(width_) * 4);
    stbi_write_png_to_func(AppendBytes, &out, width_, height_, 4, rows.data(), width_ * 4);
    return out;
}

std::vector<uint8_t> Texture2D::EncodeToJPG(int quality) const {
    std::vector<uint8_t> out;
    if (width_ == 0 || height_ == 0) return out;
    std::vector<uint8_t> rows(static_cast<size_t>(width_) * height_ * 4);
    for (int y = 0; y < height_; ++y)
        std::memcpy(&rows[static_cast<size_t>(height_ - 1 - y) * width_ * 4],
                    &pixels_[static_cast<size_t>(y) * width_], static_cast<size_t>(width_) * 4);
    stbi_write_jpg_to_func(AppendBytes, &out, width_, height_, 4, rows.data(), std::clamp(quality, 1, 100));
    return out;
}

uint64_t Texture2D::PixelHash() const {
    uint64_t h = 1469598103934665603ull;
    auto mixIn = [&](const void* p, size_t n) {
        auto* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ b[i]) * 1099511628211ull;
    };
    mixIn(&width_, sizeof width_);
    mixIn(&height_, sizeof height_);
    mixIn(pixels_.data(), pixels_.size() * sizeof(Color32));
    return h;
}

bool WritePNG(const std::string& path, int width, int height, const uint8_t* rgbaTopFirst,
              std::string* error) {
    // Encoded in memory first: the file is written whole by the one writer, or not at all.
    std::vector<uint8_t> png;
    if (width <= 0 || height <= 0 ||
        stbi_write_png_to_func(AppendBytes, &png, width, height, 4, rgbaTopFirst, width * 4) == 0 ||
        png.empty()) {
        if (error) *error = "cannot write " + path + ": the picture could not be encoded";
        return false;
    }
    return WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()),
                               error);
}

} // namespace engine
