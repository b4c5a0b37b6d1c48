/*
 * Turns resource paths into files below one root folder, decodes them and shares the results
 * through a single cache for the whole program. LoadMaterial, LoadTexture and LoadText look in
 * their map first, then let Locate find the file, and store only a success, so a failed load is
 * tried again at the next call. A material gets its textures through LoadTexture and so shares
 * them with everyone else. The maps have no lock: work on other threads goes through
 * DecodeTexture, which touches only the root, and AddTexture then puts its result into the cache.
 * The last two functions choose the folder to pass to SetRoot.
 */
#include "engine/assets/Resources.h"

#include "engine/core/InputFile.h"

#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <tuple>
#include <utility>

namespace engine {

namespace {
// The maps use std::less<> so that a string_view can be looked up without building a string. An
// entry in ahead is a second reference to a texture that is also in textures; it keeps the use
// count above 1, which is what UnloadUnusedAssets tests.
struct Cache {
    std::filesystem::path root = "assets";
    std::map<std::string, std::shared_ptr<Material>, std::less<>> materials;
    std::map<std::string, std::shared_ptr<Texture2D>, std::less<>> textures;
    std::map<std::string, std::shared_ptr<TextAsset>, std::less<>> texts;
    // Textures decoded ahead for a load still to come: held until that load, so that a sweep of
    // unused assets in between does not throw the work away.
    std::map<std::string, std::shared_ptr<Texture2D>, std::less<>> ahead;
};
Cache& cache() {
    static Cache c;
    return c;
}
} // namespace

bool ReadFileBytes(const std::filesystem::path& file, std::string& out) {
    // A folder at a file's name is a failure to read, not an empty file.
    return ReadInputFile(file, std::numeric_limits<size_t>::max(), out);
}

namespace Resources {

// The cache is emptied first because its keys are relative to the root: under a new one the same
// path names another file. No worker may be decoding meanwhile, as DecodeTexture reads the root.
void SetRoot(std::filesystem::path r) {
    Clear();
    cache().root = std::move(r);
}

const std::filesystem::path& root() {
    return cache().root;
}

bool IsSafePath(std::string_view p) {
    // A leading slash or a drive such as "C:" would make operator/ discard the root, and a zero
    // byte would end the name early in a system call.
    if (p.empty() || p.front() == '/' || p.find('\\') != std::string_view::npos ||
        p.find(':') != std::string_view::npos || p.find('\0') != std::string_view::npos)
        return false;
    size_t start = 0;
    // The loop also runs at start == size, which catches a trailing slash: for "a/" the first part
    // is "a", start becomes 2, and the empty part there is refused.
    while (start <= p.size()) {
        size_t end = p.find('/', start);
        if (end == std::string_view::npos) end = p.size();
        const std::string_view part = p.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::filesystem::path> Locate(std::string_view p, std::initializer_list<const char*> exts) {
    if (!IsSafePath(p)) return std::nullopt;
    for (const char* e : exts) {
        // The extension is appended to the text rather than replaced, so a dot in the name
        // survives: "a.b" becomes "a.b.png".
        std::filesystem::path f = cache().root / (std::string(p) + e);
        std::error_code ec;
        if (std::filesystem::is_regular_file(f, ec)) return f;
    }
    return std::nullopt;
}

namespace {
Fetcher& fetcher() {
    static Fetcher f;
    return f;
}
} // namespace

void SetFetcher(Fetcher f) {
    fetcher() = std::move(f);
}

Availability Request(std::string_view p, std::initializer_list<const char*> exts) {
    if (Locate(p, exts)) return Availability::Ready;
    // Locate returns nothing for unsafe and for absent paths alike, so the path is checked again
    // before the fetcher sees it. The size check guards the dereference of exts.begin() below.
    if (!fetcher() || !IsSafePath(p) || exts.size() == 0) return Availability::Missing;
    return fetcher()(cache().root / (std::string(p) + *exts.begin()));
}

// "X/y@Nx.png" beside where "X/y.png" would be: the picture drawn at N pixels per canvas unit. With
// several densities the sharpest wins.
std::optional<std::pair<std::filesystem::path, int>> LocateDense(std::string_view p) {
    if (!IsSafePath(p)) return std::nullopt;
    const std::filesystem::path base = cache().root / std::string(p);
    const std::string stem = base.filename().string() + "@";
    std::error_code ec;
    std::optional<std::pair<std::filesystem::path, int>> best;
    // With the error_code overloads a missing folder ends the search quietly instead of throwing.
    for (std::filesystem::directory_iterator it(base.parent_path(), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string n = it->path().filename().string();
        if (n.size() <= stem.size() + 5 || n.compare(0, stem.size(), stem) != 0 || !n.ends_with("x.png"))
            continue;
        const std::string digits = n.substr(stem.size(), n.size() - stem.size() - 5);
        // Two digits at most keep std::stoi within range, so it cannot throw here.
        if (digits.empty() || digits.size() > 2 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const int density = std::stoi(digits);
        std::error_code fe;
        if (density < 1 || !it->is_regular_file(fe)) continue;
        if (!best || density > best->second) best = std::make_pair(it->path(), density);
    }
    return best;
}

// A plain file wins over a dense one, whatever its density. why is set only when a file was found
// but could not be read or decoded; for a missing file it stays untouched.
std::shared_ptr<Texture2D> DecodeTexture(std::string_view p, std::string* why) {
    auto file = Locate(p, {".png", ".jpg", ".jpeg"});
    int density = 1;
    if (!file)
        if (auto dense = LocateDense(p)) std::tie(file, density) = *dense;
    if (!file) return nullptr;
    std::string bytes, err;
    if (!ReadFileBytes(*file, bytes)) {
        if (why) *why = "texture " + file->string() + " could not be read";
        return nullptr;
    }
    auto t = DecodeImage({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, &err);
    if (!t) {
        if (why) *why = "texture " + file->string() + ": " + err;
        return nullptr;
    }
    const size_t slash = p.rfind('/');
    t->name = std::string(slash == std::string_view::npos ? p : p.substr(slash + 1));
    t->resourcePath = std::string(p);
    if (density > 1) {
        // Drawn smaller than its pixels: blend between mip levels, and keep the edges from wrapping.
        t->pixelsPerPoint = density;
        t->filterMode = FilterMode::Trilinear;
        t->wrapMode = WrapMode::Clamp;
    }
    // Comes after the pixels are in place: it marks the mip levels as out of date and raises the
    // version.
    t->Apply();
    return t;
}

std::shared_ptr<Texture2D> LoadTexture(std::string_view p) {
    auto& c = cache();
    if (auto it = c.textures.find(p); it != c.textures.end()) {
        // The awaited load has come, so the extra hold ends; from here the texture lives as long
        // as its users and the next sweep allow.
        if (auto a = c.ahead.find(p); a != c.ahead.end()) c.ahead.erase(a);
        return it->second;
    }
    std::string why;
    auto t = DecodeTexture(p, &why);
    if (!t) {
        // An empty reason means there is no such file, which is left to the caller to report.
        if (!why.empty()) Log::Error(why);
        return nullptr;
    }
    c.textures.emplace(std::string(p), t);
    return t;
}

void AddTexture(std::string_view p, std::shared_ptr<Texture2D> texture, bool untilLoaded) {
    if (!texture) return;
    // emplace keeps an existing entry, and the texture passed in is then dropped. The hold is
    // taken from it->second because the argument has been moved from.
    auto [it, added] = cache().textures.emplace(std::string(p), std::move(texture));
    if (added && untilLoaded) cache().ahead.emplace(std::string(p), it->second);
}

std::shared_ptr<Material> LoadMaterial(std::string_view p) {
    auto& c = cache();
    if (auto it = c.materials.find(p); it != c.materials.end()) return it->second;
    auto file = Locate(p, {".json"});
    if (!file) return nullptr;
    std::string text;
    if (!ReadFileBytes(*file, text)) return nullptr;
    // With exceptions off, broken JSON gives a discarded value and a silent null. Values of the
    // wrong type inside a material do throw below, and are logged.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("shader")) {
        // A JSON file that is not a material is a resource of another kind.
        return nullptr;
    }
    try {
        const std::string shaderName = j.at("shader").get<std::string>();
        const Shader* sh = Shader::Find(shaderName);
        if (!sh)
            Log::Warning("material " + file->string() + ": unknown shader '" + shaderName +
                         "', using Diffuse");
        auto m = std::make_shared<Material>(sh);
        const size_t slash = p.rfind('/');
        m->name = j.value("name", std::string(slash == std::string_view::npos ? p : p.substr(slash + 1)));
        if (auto it = j.find("color"); it != j.end() && it->is_array() && it->size() >= 3)
            m->color = Color((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(),
                             it->size() > 3 ? (*it)[3].get<float>() : 1.0f);
        // Any shape but an array of two leaves the default, scale (1, 1) or offset (0, 0).
        auto vec2 = [&](const char* key, Vector2& out) {
            if (auto it = j.find(key); it != j.end() && it->is_array() && it->size() == 2)
                out = Vector2((*it)[0].get<float>(), (*it)[1].get<float>());
        };
        vec2("mainTextureScale", m->mainTextureScale);
        vec2("mainTextureOffset", m->mainTextureOffset);
        // A missing texture costs a warning, not the material: the null pointer is passed on and
        // loading continues.
        auto texture = [&](const std::string& tp) {
            auto t = LoadTexture(tp);
            if (!t) Log::Warning("material " + file->string() + ": texture '" + tp + "' not found");
            return t;
        };
        if (auto it = j.find("mainTexture"); it != j.end() && it->is_string())
            m->mainTexture = texture(it->get<std::string>());
        if (auto it = j.find("textures"); it != j.end() && it->is_object())
            for (auto& [k, v] : it->items())
                if (v.is_string()) m->SetTexture(k, texture(v.get<std::string>()));
        if (auto it = j.find("floats"); it != j.end() && it->is_object())
            for (auto& [k, v] : it->items())
                if (v.is_number()) m->SetFloat(k, v.get<float>());
        if (auto it = j.find("renderQueue"); it != j.end() && it->is_number_integer())
            m->SetRenderQueue(it->get<int>());
        // Stored only once complete, so an exception above never leaves a half-filled material in
        // the cache.
        c.materials.emplace(std::string(p), m);
        return m;
    } catch (const nlohmann::json::exception& e) {
        Log::Error("material " + file->string() + " is malformed: " + e.what());
        return nullptr;
    }
}

std::shared_ptr<TextAsset> LoadText(std::string_view p) {
    auto& c = cache();
    if (auto it = c.texts.find(p); it != c.texts.end()) return it->second;
    auto file = Locate(p, {".txt", ".json", ".bytes", ".pem", ".cer"});
    if (!file) return nullptr;
    auto t = std::make_shared<TextAsset>();
    if (!ReadFileBytes(*file, t->bytes)) return nullptr;
    const size_t slash = p.rfind('/');
    t->name = std::string(slash == std::string_view::npos ? p : p.substr(slash + 1));
    c.texts.emplace(std::string(p), t);
    return t;
}

std::optional<std::string> PathOf(const Texture2D* texture) {
    if (!texture) return std::nullopt;
    // The map is keyed by path, so this searches every entry by pointer. A texture still in use
    // after Clear is no longer found.
    for (const auto& [path, t] : cache().textures)
        if (t.get() == texture) return path;
    return std::nullopt;
}

int UnloadUnusedAssets() {
    auto& c = cache();
    int dropped = 0;
    auto sweep = [&](auto& map) {
        // The loop header has no increment because erase already returns the next entry. A count
        // of 1 means that the map holds the only reference.
        for (auto it = map.begin(); it != map.end();)
            if (it->second.use_count() == 1) {
                it = map.erase(it);
                ++dropped;
            } else {
                ++it;
            }
    };
    // Materials first: dropping one can leave its textures unused.
    sweep(c.materials);
    sweep(c.textures);
    sweep(c.texts);
    return dropped;
}

// Textures in ahead are not added, since they are counted in textures already.
size_t cachedCount() {
    return cache().materials.size() + cache().textures.size() + cache().texts.size();
}

// Only the cache's references go; assets in use elsewhere live on, and loading their path again
// makes a second object.
void Clear() {
    cache().ahead.clear();
    cache().materials.clear();
    cache().textures.clear();
    cache().texts.clear();
}

} // namespace Resources

std::vector<std::filesystem::path> AssetRootCandidates(const std::filesystem::path& exe,
                                                       const std::string& given) {
    if (!given.empty()) return {given};
    // A variable that is set but empty counts as not set.
    if (const char* env = std::getenv("SARNEVO_ASSETS"); env && *env) return {env};
    std::error_code ec;
    // Symbolic links are resolved, so a program started through a link looks beside the real
    // executable. On failure the path is empty and both candidates become "assets" in the current
    // folder.
    const auto dir = std::filesystem::weakly_canonical(exe, ec).parent_path();
    std::vector<std::filesystem::path> c{dir / "assets", dir.parent_path() / "assets"};
#ifdef SARNEVO_INSTALLED_ASSETS
    c.emplace_back(SARNEVO_INSTALLED_ASSETS);
#endif
    return c;
}

std::filesystem::path FindAssetRoot(const std::filesystem::path& exe, const std::string& given) {
    const auto candidates = AssetRootCandidates(exe, given);
    std::error_code ec;
    for (const auto& d : candidates)
        if (std::filesystem::is_directory(d, ec)) return d;
    // The list has at least one entry in every case, so front() is valid.
    return candidates.front();
}

} // namespace engine
