// Static application state shared by every screen; survives scene changes.
#pragma once

#include "engine/assets/Texture2D.h"
#include "engine/core/Math.h"
#include "engine/gui/GUIContent.h"
#include "engine/gui/GUIStyle.h"
#include "shell/Lang.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sarnevo {

class Data;
class DentureControl;

// Which edition this executable is; one small object file per edition decides it.
bool MainEditionBuild();

class Global {
public:
    // --- application state and localisation ---
    // Build constants, 2D/3D coordination flags, toolbar pages, canvas size, the gallery
    // catalogue and the tables of the current language. Init() fills what depends on the device
    // and loads the catalogue; it runs on first use of data() or setLang(), and start-up calls it.

    // A toolbar item: label text and icon texture (or none).
    using ToolbarItem = engine::GUIContent;
    enum tbPos { Top = 0, Bottom = 1 };

    inline static std::string version = "2.1.4";
    inline static bool bShow3DButton = true;
    // The edition is fixed per executable (shell/Edition.cpp): true = main edition with the
    // practice-server link; false = the second edition.
    inline static bool bGermanVersion = MainEditionBuild();
    inline static int fixwidth = 0, fixheight = 0;
    inline static bool bShowQorvelConnectButtons = true;
    inline static bool bShowKalteroAd = true;
    inline static bool b3dMode = false;
    inline static bool bDentureReady = false;
    inline static bool bIn3DScene = false;
    inline static int orientation = -1;
    inline static Lang::Table languageMain, languageCategory, languageGallery, languageImage, languageMessage;
    inline static int toolbarInt = 0;
    inline static int searchMaxCount = 10;
    inline static bool bIsiOS = false;
    inline static int pageHome = -1, pageIndex = -1, pageSearch = -1, pageSettings = -1, pageInfo = -1,
                      pageHelp = -1;
    inline static int iPos = 0;
    inline static std::vector<ToolbarItem> toolbarContent;
    inline static engine::Color bgColorGallery{0.18f, 0.18f, 0.18f, 1.0f};
    // Alpha 255 rather than 1: it acts as fully opaque.
    inline static engine::Color bgColor3D{0.7921569f, 0.7921569f, 0.7921569f, 255.0f};
    inline static std::string LvlDownloadAssets = "downloadAssets";
    inline static std::string LvlHead = "brenvik";
    inline static std::string LvlLoading = "loading";
    inline static std::string LvlGallery = "gallery";
    inline static int iPatImgWidth = 105, iPatImgHeight = 200;
    inline static engine::Rect safearea{};
    inline static float fWidth = 0, fHeight = 0;
    inline static float defaultWidth = 1248, defaultHeight = 960;
    inline static int bottomSpace = 60;
    // Style of header boxes; none until the first 2D GUI pass sets it up.
    inline static std::optional<engine::GUIStyle> headerContentStyle;
    inline static bool bBackTo2D = false;
    inline static std::string sAppName;
    // Why the catalogue or a language table did not load (file and position), one line each;
    // empty when everything loaded. The main screen shows it instead of the missing content.
    inline static std::vector<std::string> contentErrors;

    // Reads screen size, safe area and platform, and loads the gallery catalogue; once per run.
    static void Init();
    // The gallery catalogue (initialises Global on first use).
    static const Data& data();
    // Replaces the catalogue (tools and tests that bring their own).
    static void SetData(Data d);

    // Makes German current when the device's language is "de" (or "German"), else English, and
    // sets sAppName to the edition's title.
    static void setLang(const Lang& lang);
    // Whether the device's language makes German current (what setLang goes by).
    static bool IsGerman();
    // The few fixed labels the screens show in German, with their English equivalent for English users.
    static const char* InLanguage(const char* german, const char* english) {
        return IsGerman() ? german : english;
    }

    // Main and category texts as stored; the empty text for an absent key (shown as an empty label).
    static const std::string& GetLStr(std::string_view key);
    static const std::string& GetLCStr(std::string_view key);
    // Gallery, image-title and message texts without trailing tabs. An absent key (also before
    // setLang) throws std::out_of_range: the GUI pass that asked ends and logs it.
    static std::string GetLGStr(std::string_view key);
    static std::string GetLITitle(std::string_view imageKey);
    static std::string GetLMStr(std::string_view key);
    // Title + " - " + description, trailing tabs removed from the whole; absent parts count as empty.
    static std::string GetLIStr(std::string_view imageKey);

    // A new 1 x 1 texture of colour col, uploaded: the flat background of GUI styles.
    static std::shared_ptr<engine::Texture2D> MakeTexture(const engine::Color& col);

    // --- practice link (preference accessors) ---
    // Stored link settings in the engine's preference store (shell/Preferences.cpp).
    static std::string GetKalteroVesmiraID(); // "kalterovesmiraid"; empty when absent
    // The setters write the store through at once; false when the file could not be written
    // (engine::PlayerPrefs::LastSaveError() says why; the value stays set for this run).
    static bool SetKalteroVesmiraID(const std::string& id); // stored unchanged
    static bool GetShowQorvelConnect();                     // "showQorvelConnect" == "1"
    static bool SetShowQorvelConnect(bool bShow);
    static bool GetQorvelLoginOk(); // "qorvelok" == "1"; never cleared
    static void SetQorvelLoginOk();
    // Where the relay installations live and what else to trust, so that support and tests can point
    // the app at another relay without a rebuild. installation: "production", "development", "demo"
    // or "test"; the value is "host" or "host:port"; empty means the build's default host.
    static std::string GetRelayHost(std::string_view installation);
    static void SetRelayHost(std::string_view installation, const std::string& hostAndPort);
    // A PEM file with further trust anchors for the relay's certificate; empty for none.
    static std::string GetRelayTrustAnchor();
    static void SetRelayTrustAnchor(const std::string& pemFile);

    // The maker's product page (banner, help page) and how the help page writes it.
    inline static std::string productUrl = "https://www.kaltero.example/sarnevo3d";
    inline static std::string productUrlText = "www.kaltero.example/sarnevo3d";

    // --- main screen, toolbar and layout ---
    // Canvas size from the screen's size and density (fWidth, fHeight).
    static void InitScreenSize();
    // The screen follows the device when it is held upright or sideways; flat or unknown keeps it.
    static void CheckOrientation();
    // Keeps `orientation` current and the header style spanning the canvas.
    static void InitStyles();
    // Builds the toolbar for the edition and the link switch; toolbarInt stays as it is.
    static void InitToolbar();
    // Adds an item (label: main-table key; icon: texture resource) and stores its index in page.
    static void AddToolBarItem(std::string_view title, std::string_view img, int& page);
    // Draws the toolbar if this platform puts it at pos; stores the selection in toolbarInt.
    static void ShowToolbar(tbPos pos);

    // --- start-up and scene switching ---
    // Switches to the 3D screen for what TransferParams holds: sets b3dMode and loads the head scene
    // unless it is the active one. dc is the 3D screen controller of the caller's object, or none.
    // Defined with the 3D screen (viewer/TransferParams.cpp); pages go through
    // TransferParams::HandOverTo3D.
    static void Load3DHead(class DentureControl* dc);
    // Why the head scene did not load ("<file>: <reason>", one line) while it is the active scene;
    // empty when it loaded or another scene is active. The 3D screen shows it instead of an empty
    // denture, and the app's headless runs end with it as a failure.
    static std::string HeadSceneLoadError();
    // Back to the 2D pages: bBackTo2D = true, b3dMode = false.
    static void SetOff3DMode();
};

} // namespace sarnevo
