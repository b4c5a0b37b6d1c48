/*
 * Looks pictures up in one shared map from path to texture, filled on demand, so a path goes
 * through Resources::Load once until ForgetIcons empties the map.
 */
#include "shell/Icons.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "shell/Global.h"

#include <functional>
#include <string>
#include <unordered_map>

namespace sarnevo {

namespace {
struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
std::unordered_map<std::string, std::shared_ptr<engine::Texture2D>, Hash, std::equal_to<>>& Cache() {
    static std::unordered_map<std::string, std::shared_ptr<engine::Texture2D>, Hash, std::equal_to<>> c;
    return c;
}
} // namespace

const std::shared_ptr<engine::Texture2D>& Icon(std::string_view path) {
    auto& c = Cache();
    if (auto it = c.find(path); it != c.end()) return it->second;
    auto tex = engine::Resources::Load<engine::Texture2D>(path);
    if (!tex) engine::Log::Warning("no picture \"" + std::string(path) + "\": shown without it");
    // A failed load is stored as a null entry, which spares later calls the load and the warning.
    // Map nodes stay put when others are added, so the returned reference holds until ForgetIcons.
    return c.emplace(std::string(path), std::move(tex)).first->second;
}

const std::shared_ptr<engine::Texture2D>& BannerIcon() {
    return Icon(Global::IsGerman() ? "Logo/sarnevo3D_banner" : "Logo/sarnevo3D_banner_en");
}

void ForgetIcons() {
    Cache().clear();
}

} // namespace sarnevo
