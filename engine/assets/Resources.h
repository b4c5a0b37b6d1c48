// Resources by path below the asset root: "Materials/weiss", "Textures/PlotTop_3_0", "cat".
// Paths have no extension, are relative, and never climb out of the root. Loaded resources are
// cached and shared; UnloadUnusedAssets drops what only the cache still holds.
//
//   Material   <path>.json  {"shader": "...", "color": [r,g,b,a], "mainTexture": "Textures/x",
//                            "mainTextureScale": [u,v], "mainTextureOffset": [u,v],
//                            "textures": {"_BumpMap": "Textures/y"}, "floats": {...}}
//   Texture2D  <path>.png | .jpg | .jpeg, else <path>@Nx.png (N pixels per canvas unit, pixelsPerPoint)
//   TextAsset  <path>.txt | .json | .bytes | .pem (text and bytes)
#pragma once

#include "engine/assets/Material.h"
#include "engine/assets/Texture2D.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct TextAsset {
    std::string name;
    std::string bytes;
    const std::string& text() const { return bytes; }
};

namespace Resources {
void SetRoot(std::filesystem::path root);
const std::filesystem::path& root();

// The file a resource path names, with the first extension that exists; nothing when the path is
// unsafe (absolute, "..", backslashes) or no such file exists.
std::optional<std::filesystem::path> Locate(std::string_view path,
                                            std::initializer_list<const char*> extensions);
bool IsSafePath(std::string_view path);

std::shared_ptr<Material> LoadMaterial(std::string_view path);
std::shared_ptr<Texture2D> LoadTexture(std::string_view path);
// The texture of a path read and decoded now, bypassing the cache: any thread may call it (it reads
// only the asset root). Nothing, with the reason when there is one, when it cannot be had.
std::shared_ptr<Texture2D> DecodeTexture(std::string_view path, std::string* why = nullptr);
// Puts a texture decoded elsewhere (DecodeTexture on a worker) into the cache, unless the path has one.
// untilLoaded: it was decoded for a load still to come, and UnloadUnusedAssets keeps it until then.
void AddTexture(std::string_view path, std::shared_ptr<Texture2D> texture, bool untilLoaded = false);
std::shared_ptr<TextAsset> LoadText(std::string_view path);

template <class T> std::shared_ptr<T> Load(std::string_view path);
template <> inline std::shared_ptr<Material> Load<Material>(std::string_view p) {
    return LoadMaterial(p);
}
template <> inline std::shared_ptr<Texture2D> Load<Texture2D>(std::string_view p) {
    return LoadTexture(p);
}
template <> inline std::shared_ptr<TextAsset> Load<TextAsset>(std::string_view p) {
    return LoadText(p);
}

// Files that the platform brings on demand (a page fetches them from its site): the platform sets a
// fetcher, which starts fetching a file it is asked about and says whether it is on its way.
// Without a fetcher every file is here or missing.
enum class Availability { Ready, Pending, Missing };
using Fetcher = std::function<Availability(const std::filesystem::path& file)>;
void SetFetcher(Fetcher fetcher);
// Ready when Locate finds the file; otherwise what the fetcher says (asked with the first extension).
Availability Request(std::string_view path, std::initializer_list<const char*> extensions);

// The resource path a cached texture was loaded from; nothing for textures made at run time.
std::optional<std::string> PathOf(const Texture2D* texture);

// Drops cached resources that nothing else references; returns how many went.
int UnloadUnusedAssets();
size_t cachedCount();
// Empties the cache (tests, root change).
void Clear();
} // namespace Resources

// Where the asset root may be, in the order tried: the folder given (--assets) alone, else
// $SARNEVO_ASSETS alone, else "assets" in or next to the executable's folder (a build tree), then the
// installed data folder the build was configured with (none in builds that have no install prefix).
std::vector<std::filesystem::path> AssetRootCandidates(const std::filesystem::path& executable,
                                                       const std::string& given = "");
// The first candidate that is a folder; the first candidate when none is (loading from it then fails,
// and the caller names the candidates).
std::filesystem::path FindAssetRoot(const std::filesystem::path& executable, const std::string& given = "");
bool ReadFileBytes(const std::filesystem::path& file, std::string& out);

} // namespace engine
