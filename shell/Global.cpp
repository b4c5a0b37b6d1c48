/*
 * Keeps the catalogue, the tables of the current language and the load errors of both, and answers
 * the screens' text lookups from them. Init() runs its body once and is reached through data() and
 * setLang(), so neither needs a prior call. The main and category lookups turn an absent key into
 * empty text, whereas the gallery, image-title and message lookups go through Require() and throw.
 */
#include "shell/Global.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "shell/Data.h"

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"

#include <optional>
#include <stdexcept>

namespace sarnevo {

namespace {
bool gInitialised = false;
// Optional, so that the resources are read on first use and not during static initialisation.
std::optional<Data> gCatalogue;
std::string gCatalogueError;
std::vector<std::string> gLangErrors;

void RebuildContentErrors() {
    // Built anew from the two stored sources, so replacing the catalogue or the language drops
    // that source's old errors and keeps the other's.
    Global::contentErrors.clear();
    if (!gCatalogueError.empty()) Global::contentErrors.push_back(gCatalogueError);
    Global::contentErrors.insert(Global::contentErrors.end(), gLangErrors.begin(), gLangErrors.end());
}

void LoadCatalogue() {
    gCatalogue.emplace();
    gCatalogueError = gCatalogue->error();
    RebuildContentErrors();
}

std::string TrimTrailingTabs(std::string s) {
    // Strips tabs at the very end only: "Info\t\t" becomes "Info", while "Info\t " stays as it is
    // because it ends in a space.
    while (!s.empty() && s.back() == '\t')
        s.pop_back();
    return s;
}

const std::string* Find(const Lang::Table& table, std::string_view key) {
    auto it = table.find(key);
    return it == table.end() ? nullptr : &it->second;
}

const std::string& Require(const Lang::Table& table, std::string_view key, const char* lookup) {
    if (const auto* s = Find(table, key)) return *s;
    throw std::out_of_range(std::string(lookup) + ": no text for the key \"" + std::string(key) + "\"");
}

// The text of an absent key; a function static, so lookups work even during static initialisation.
const std::string& NoText() {
    static const std::string none;
    return none;
}
} // namespace

void Global::Init() {
    if (gInitialised) return;
    gInitialised = true;
    fixwidth = engine::Screen::width();
    fixheight = engine::Screen::height();
    safearea = engine::Screen::safeArea();
    bIsiOS = engine::Application::platform() == engine::RuntimePlatform::IPhonePlayer;
    // A catalogue already given through SetData() is kept.
    if (!gCatalogue) LoadCatalogue();
}

const Data& Global::data() {
    Init();
    // Init() sets its flag before it loads, so if that load threw, this is where the next call
    // tries again.
    if (!gCatalogue) LoadCatalogue();
    return *gCatalogue;
}

void Global::SetData(Data d) {
    gCatalogue = std::move(d);
    // Read from gCatalogue because d has been moved from.
    gCatalogueError = gCatalogue->error();
    RebuildContentErrors();
}

bool Global::IsGerman() {
    const std::string language = engine::Application::systemLanguage();
    return language == "German" || language == "de";
}

void Global::setLang(const Lang& lang) {
    Init();
    const bool german = IsGerman();
    languageMain = german ? lang.languageMainDE : lang.languageMainEN;
    languageCategory = german ? lang.languageCategoryDE : lang.languageCategoryEN;
    languageGallery = german ? lang.languageGalleryDE : lang.languageGalleryEN;
    languageImage = german ? lang.languageImageDE : lang.languageImageEN;
    languageMessage = german ? lang.languageMessageDE : lang.languageMessageEN;
    // Must follow the assignment of languageMain, which GetLStr() searches.
    sAppName = GetLStr(bGermanVersion ? "progTitle" : "progTitle_tol");
    gLangErrors = lang.errors;
    RebuildContentErrors();
}

// The reference may point into languageMain, which setLang() overwrites; copy the text to keep it
// across a language change.
const std::string& Global::GetLStr(std::string_view key) {
    const auto* s = Find(languageMain, key);
    return s ? *s : NoText();
}

const std::string& Global::GetLCStr(std::string_view key) {
    const auto* s = Find(languageCategory, key);
    return s ? *s : NoText();
}

std::string Global::GetLGStr(std::string_view key) {
    return TrimTrailingTabs(Require(languageGallery, key, "GetLGStr"));
}

std::string Global::GetLITitle(std::string_view imageKey) {
    return TrimTrailingTabs(Require(languageImage, std::string(imageKey) + ".Title", "GetLITitle"));
}

std::string Global::GetLMStr(std::string_view key) {
    return TrimTrailingTabs(Require(languageMessage, key, "GetLMStr"));
}

std::string Global::GetLIStr(std::string_view imageKey) {
    const auto* title = Find(languageImage, std::string(imageKey) + ".Title");
    const auto* descr = Find(languageImage, std::string(imageKey) + ".Descr");
    // Only the joined text is trimmed: "A\t" and "B\t" give "A\t - B", and a missing description
    // leaves "A - ".
    return TrimTrailingTabs((title ? *title : NoText()) + " - " + (descr ? *descr : NoText()));
}

std::shared_ptr<engine::Texture2D> Global::MakeTexture(const engine::Color& col) {
    auto tex = std::make_shared<engine::Texture2D>(1, 1, false);
    tex->SetPixel(0, 0, col);
    tex->Apply();
    return tex;
}

std::string Global::HeadSceneLoadError() {
    const engine::Scene* active = engine::SceneManager::GetActiveScene();
    return active && active->name() == LvlHead ? active->loadError() : std::string();
}

void Global::SetOff3DMode() {
    bBackTo2D = true;
    b3dMode = false;
}

} // namespace sarnevo
