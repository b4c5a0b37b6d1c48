// sarnevo handout --findings S1 [--plan S2] [--alt S3] [--title T] [--image KEY] [--mode 0-3] [--lang de|en]
//                 (or --image KEY alone: the catalogue image with its own findings)
//                 [--size WxH] [--paper a4|letter] -o out.pdf|out.png
// The 3D screen's handout, headless, for practice software that makes its own: the view of one
// findings string (a gallery image) or of a patient's three strings, as a one-page PDF or as a PNG.
#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/Scenes.h"

#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Application.h"
#include "engine/platform/headless/Headless.h"
#include "scene/Definitions.h"
#include "scene/Interface.h"
#include "shell/Data.h"
#include "shell/Global.h"
#include "shell/Lang.h"
#include "viewer/HandoutMaker.h"

#include <cstdio>
#include <ctime>

namespace {
using sarnevo::app::Args;
using sarnevo::app::CommandLine;

constexpr float kFrame = 1.0f / 60.0f;

// Integrators read one line saying why; the usage is in `sarnevo --help`.
int Usage(const std::string& why) {
    std::fprintf(stderr, "sarnevo handout: %s (see sarnevo --help)\n", why.c_str());
    return 2;
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "sarnevo handout: %s\n", why.c_str());
    return 1;
}

int RunHandout(const Args& args) {
    // The scene's diagnostics stay out of the integrator's console: a failure is one line below.
    engine::Log::SetEcho(false);
    CommandLine cl(args,
                   {"--findings", "--plan", "--alt", "--title", "--image", "--mode", "--lang", "--size",
                    "--paper", "--assets", "-o"},
                   {});
    if (!cl.ok()) return Usage(cl.error());
    int width = 1248, height = 780;
    cl.GetSize("--size", width, height);
    const int mode = cl.GetInt("--mode", -1, 0, 3);
    if (!cl.ok()) return Usage(cl.error());
    if (!cl.Has("--findings") && !cl.Has("--image")) return Usage("--findings or --image is required");
    const std::filesystem::path out = cl.Get("-o");
    if (out.empty()) return Usage("-o out.pdf or -o out.png is required");
    const std::string ext = out.extension().string();
    if (ext != ".pdf" && ext != ".png") return Usage("-o must name a .pdf or a .png file");
    const std::string lang = cl.Get("--lang", "en");
    if (lang != "de" && lang != "en") return Usage("--lang must be de or en");
    const std::string paper = cl.Get("--paper");
    if (!paper.empty() && paper != "a4" && paper != "letter") return Usage("--paper must be a4 or letter");

    // The language picks the texts; findings read the same in either (a string is written once).
    engine::Application::SetSystemLanguage(lang);
    engine::Resources::SetRoot(engine::FindAssetRoot(sarnevo::app::ExecutablePath(), cl.Get("--assets")));
    if (std::string why; !sarnevo::app::HeadSceneAvailable(&why)) return Fail(why);
    sarnevo::Global::setLang(sarnevo::Lang());

    // --image takes the catalogue key ("060") or the image's long name; without --findings the page
    // shows the image's own findings.
    std::string image = cl.Get("--image");
    std::string imageFindings;
    if (!image.empty())
        for (const auto& [key, img] : sarnevo::Global::data().img)
            if (key == image || img.Text == image) {
                image = img.Text;
                if (img.Param3D) imageFindings = "6|0||" + *img.Param3D;
                break;
            }
    const std::string findings = cl.Has("--findings") ? cl.Get("--findings") : imageFindings;
    if (!cl.Has("--findings") && findings.empty())
        return Usage("the image '" + image + "' has no 3D findings; give --findings");

    sarnevo::HandoutMaker::Request r;
    const bool patient = cl.Has("--plan") || cl.Has("--alt");
    r.findings = {findings, cl.Get("--plan"), cl.Get("--alt")};
    r.views = patient ? 3 : 1;
    r.shown = -1;
    r.headMode = mode;
    r.labels = sarnevo::handout::PlanCaptions();
    r.page.practice = sarnevo::handout::PracticeFromPreferences();
    // Without --mode the page shows what the 3D screen opens with: the denture without the head, then
    // whatever the first string sets.
    r.handOverMode = mode < 0 ? sarnevo::BM_InvisibleHead : -1;
    r.settleFrames = 90; // the touch camera's focus animation settles in about a second
    r.screenWidth = width;
    r.screenHeight = height;
    r.page.paper = paper.empty()       ? sarnevo::handout::PaperForLocale(engine::Application::paperLocale())
                   : paper == "letter" ? sarnevo::handout::Paper::Letter
                                       : sarnevo::handout::Paper::A4;
    if (!image.empty()) {
        try {
            r.page.captionTitle = sarnevo::Global::GetLITitle(image);
        } catch (const std::exception&) {
            return Fail("no image '" + image + "' in the language tables");
        }
        const std::string both = sarnevo::Global::GetLIStr(image);
        r.page.captionText = both.substr(std::min(both.size(), r.page.captionTitle.size() + 3));
    }
    r.page.title = cl.Has("--title") ? cl.Get("--title") : r.page.captionTitle;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    r.page.dateLine =
        sarnevo::handout::DateLine(local, lang == "de", sarnevo::Global::GetLStr("handoutDate"));
    (ext == ".pdf" ? r.pdfPath : r.pngPath) = out;

    std::string error;
    if (!engine::Headless::Open(width, height, 160, &error))
        return Fail("headless rendering unavailable: " + error);
    sarnevo::app::RegisterScenes();
    engine::SceneManager::LoadScene(sarnevo::app::HeadScene());
    engine::Engine::Frame(kFrame); // Awake and Start of the scene's components
    auto* iface = engine::FindObjectOfType<sarnevo::Interface>();
    int rc = 0;
    if (!iface) {
        rc = Fail("the scene '" + sarnevo::app::HeadScene() + "' has no scene model");
    } else {
        sarnevo::Interface::SetBefund(r.findings[0], r.findings[1], r.findings[2]);
        auto* maker = sarnevo::HandoutMaker::On(*iface->gameObject());
        if (!maker->Begin(std::move(r))) {
            rc = Fail(maker->error());
        } else {
            // Bounded: three strings take a few dozen frames; the writer a second or two at most.
            for (int i = 0; i < 100'000 && maker->busy(); ++i)
                engine::Engine::Frame(kFrame);
            if (maker->state() != sarnevo::HandoutMaker::State::Done)
                rc = Fail(maker->busy() ? "the handout did not finish" : maker->error());
        }
    }
    engine::SceneManager::UnloadAll();
    engine::Headless::Close();
    return rc;
}
} // namespace

SARNEVO_COMMAND({"handout",
                 "--findings S1 [--plan S2] [--alt S3] [--title T] [--image KEY] [--mode 0-3] [--lang de|en] "
                 "[--size WxH] [--paper a4|letter] -o out.pdf|out.png",
                 RunHandout});
