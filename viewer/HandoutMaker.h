// Makes a handout from the head scene as it stands: renders the current view at the screen's size and,
// for the page, each findings string of the request from the same camera and head mode at print
// resolution, puts back the string that was showing, and writes the files on a worker thread from
// copies of the pictures. One step per frame, so the 3D screen keeps running while it works.
//
//   auto* maker = HandoutMaker::On(*gameObject());
//   maker->Begin(request);                 // false while a handout is still being made
//   ... frames ...  maker->state() == HandoutMaker::State::Done
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "viewer/Handout.h"

#include <array>
#include <ctime>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

namespace sarnevo {

class Interface;

namespace handout {
// "Findings", "Standard plan", "Alternative plan" in the app's language.
std::array<std::string, 3> PlanCaptions();
// The practice's header from the settings page's preferences (empty by default).
Practice PracticeFromPreferences();
inline constexpr std::string_view kPracticeNameKey = "practiceName";
inline constexpr std::string_view kPracticeAddressKey = "practiceAddress";
inline constexpr std::string_view kPracticePhoneKey = "practicePhone";
} // namespace handout

class HandoutMaker : public engine::Component {
public:
    struct Request {
        // The strings the scene model holds (Interface::SetBefund has been called with them).
        std::array<std::string, 3> findings;
        int views = 1;         // 1: the string shown (a gallery image); 3: a patient's three strings
        int shown = 0;         // the string the scene shows now; -1 when none has been applied yet
        int headMode = -1;     // set after each string; -1 leaves the scene's mode
        bool showRoots = true; // set after each string, as the 3D screen does
        // Frames the camera gets to come to rest on the first string's focus when nothing was shown.
        int settleFrames = 0;
        // When nothing was shown yet: the head mode the 3D screen sets on a hand-over, posed as the
        // screen poses it, before the first string, whose own commands then have the last word (-1: none).
        int handOverMode = -1;
        std::array<std::string, 3> labels; // the plans' captions ("Findings", "Standard plan", ...)
        handout::Page
            page; // title, date line, paper, practice and caption; views and plans are filled in here
        int screenWidth = 0, screenHeight = 0;  // the PNG's size; 0: the screen's
        std::filesystem::path pdfPath, pngPath; // empty: not written
    };
    enum class State { Idle, Rendering, Writing, Done, Failed };
    enum class Failure { None, Busy, Folder, Findings, Render, Write };

    // The maker on go, added on first use.
    static HandoutMaker* On(engine::GameObject& go);

    // Starts; false (with failure() and error() set) when a handout is being made or a findings string
    // of the request is empty or stops early. Nothing is written then.
    bool Begin(Request r);
    // What the 3D screen shows besides TransferParams.
    struct ScreenState {
        int shown = 0; // the findings string selected (patient mode)
        int headMode = -1;
        bool showRoots = true;
        std::array<std::string, 3> labels; // the selection box's texts
    };
    // The 3D screen's handout button: the handout of what TransferParams holds, as the screen shows
    // it, into the handout folder, with a fading message naming the file or saying why not. False when
    // it did not start (also while a handout is still being made).
    bool MakeForScreen(const ScreenState& screen);
    // Begin, with both files named by now and the page's title in folder (made when missing).
    bool BeginInFolder(Request r, const std::filesystem::path& folder, const std::tm& now);
    State state() const { return state_; }
    bool busy() const { return state_ == State::Rendering || state_ == State::Writing; }
    Failure failure() const { return failure_; }
    const std::string& error() const { return error_; } // why, in English, for the log and the console
    int failedString() const { return failedString_; }  // the findings string that failed, 0-2
    // What was written (after Done).
    const std::vector<std::filesystem::path>& written() const { return written_; }
    // The pictures of the last handout (the screen-sized view and the page's views), for checks.
    const engine::Image& screenPicture() const { return screenPicture_; }
    // The camera of each plan's framed picture and the teeth it framed (slots), for checks.
    struct Framing {
        engine::Vector3 position{0, 0, 0};
        engine::Quaternion rotation{1, 0, 0, 0};
        float fov = 30;
        float aspect = 1.6f;
        std::vector<int> slots;
    };
    const std::vector<Framing>& framings() const { return framings_; }
    // The background of pictures for print: a light neutral field instead of the screen's dark one.
    static constexpr engine::Color kPrintBackground{0.965f, 0.965f, 0.96f, 1};

    // The app shows a fading message naming the file, or why it failed, over the 3D screen.
    bool bShowMessages = false;
    std::string sMessage;
    float msgAlpha = 0;

    void Update() override;
    void LateUpdate() override;
    void OnGUI() override;

private:
    engine::Routine Capture();
    void Finish(Failure f, std::string why);
    void SetBusyIndicator(bool on);
    struct Pose {
        engine::Vector3 position{0, 0, 0};
        engine::Quaternion rotation{1, 0, 0, 0};
        float fov = 60;
    };
    std::vector<Pose> SaveCameras() const;
    static void RestoreCameras(const std::vector<Pose>& poses);

    Request request_;
    State state_ = State::Idle;
    Failure failure_ = Failure::None;
    std::string error_;
    int failedString_ = -1;
    std::vector<std::filesystem::path> written_;
    engine::Image screenPicture_;
    std::vector<Framing> framings_;
    // Frames the camera on the teeth (slots; all teeth when empty) for a picture of aspect.
    Framing Frame(const std::vector<int>& slots, float aspect) const;
    std::future<std::string> writer_;
    Interface* interface_ = nullptr;
};

} // namespace sarnevo
