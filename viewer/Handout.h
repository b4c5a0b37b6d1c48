// The patient handout: the views shown in the consultation on one printed page (PDF) or as a picture
// (PNG). This part knows nothing of the scene: it takes finished pictures and texts, lays out the page
// (HandoutPage.cpp), draws it with cairo and pango (Handout.cpp; the browser build prints a page of its
// own instead), and writes files so that a failure never leaves a partial file behind.
// HandoutMaker (the scene side) renders the pictures; the 3D screen and `sarnevo handout` use both.
#pragma once

#include "engine/render/Image.h"
#include "scene/ToothChart.h"

#include <ctime>
#include <filesystem>
#include <future>
#include <string>
#include <string_view>
#include <vector>

namespace sarnevo::handout {

enum class Paper { A4, Letter };

struct PaperSize {
    double width = 0, height = 0; // points (1/72 inch)
};
PaperSize SizeOf(Paper p);
// Letter where the locale's region prints on it (the US, Canada, Mexico and a few others in the
// Americas and the Philippines), else A4. Takes names like "en_US", "fr_CA.UTF-8".
Paper PaperForLocale(std::string_view localeName);

struct View {
    std::string label; // above the picture; empty for none
    engine::Image image;
};

// The practice's header; each line is left out when empty, the whole header when all are.
struct Practice {
    std::string name, address, phone;
    bool empty() const { return name.empty() && address.empty() && phone.empty(); }
};

// One plan of a patient's handout: its chart, what it shows in words and its pictures.
struct PlanSection {
    std::string caption;            // "Findings", "Standard plan", "Alternative plan"
    ToothChart chart;               // drawn as the odontogram
    std::vector<int> marked;        // teeth the plan changes (slots)
    std::string heading;            // above the lines ("What changes against the findings:"), or empty
    std::vector<std::string> lines; // "36: crown, gold"
    engine::Image picture;          // framed on the teeth the plan concerns
    engine::Image screen;           // the view on the 3D screen when the handout was made, or empty
    std::string screenCaption;      // below the screen picture
};

struct Page {
    Paper paper = Paper::A4;
    std::string title;    // the 3D screen's title bar text (patient or image)
    std::string dateLine; // "Datum: 25.12.2026"
    Practice practice;
    std::string phoneLabel = "Phone";      // before the practice's phone number
    std::vector<View> views;               // a gallery image's picture (one view)
    std::vector<PlanSection> plans;        // a patient's plans (views then stay empty)
    std::string captionTitle, captionText; // a gallery image's title and description, below the picture
    std::string changedLegend;             // beside the mark of changed teeth, "changed in this plan"
    std::string notesLabel;                // "Notes": a few ruled lines at the end; empty for none
};

// The page's measures in points.
inline constexpr double kMargin = 42.5; // 15 mm
inline constexpr double kHeader = 74;   // title (two lines at most), date line and the rule below
inline constexpr double kCaption = 150; // a gallery image's title and description
inline constexpr double kLabel = 20;    // a view's label above its picture
inline constexpr double kGap = 12;

// Where the pictures go on the page, in points from the top left. Three views stand stacked or side by
// side, whichever gives them the larger size for the pictures' aspect.
struct Box {
    double x = 0, y = 0, width = 0, height = 0;
};
struct Layout {
    std::vector<Box> pictures;
    bool stacked = true;
};
// header: the height of the page's header in points (0: the header without a practice).
Layout LayOut(Paper paper, int views, double aspect, double header = 0);

// The plan pictures' size on the page (points) and their aspect.
inline constexpr double kPlanPictureWidth = 250, kPlanAspect = 1.6;

// Pixels a picture needs to print in box at the given resolution.
constexpr double kPrintDpi = 220; // at least 200 dpi at the printed size, with room for rounding
void PixelsFor(const Box& box, double dpi, int& width, int& height);
// The pixel size each view of a page with `views` views should be rendered at, for pictures of the
// screen's aspect.
void PrintPixels(Paper paper, int views, double aspect, int& width, int& height);

// The page's date line: "Datum: 25.12.2026" in German, "Date: 2026-12-25" otherwise; label is the
// localised word for the date.
std::string DateLine(const std::tm& localTime, bool german, std::string_view label);

// Text that is safe to lay out: invalid UTF-8 becomes U+FFFD, control characters become spaces.
std::string CleanText(std::string_view s);

// "2026-12-25_14-03-09_Parodontologie_-_Gingivitis.pdf": date, time and title; characters that could
// change what the name points to (separators, dots at the ends, control characters, anything outside
// letters, digits, '-' and '.') become '_'; at most about 80 bytes of title; "Handout" for an empty one.
std::string FileName(const std::tm& localTime, std::string_view title, std::string_view extension);
// A name in folder that does not exist yet: name, or name with "-2", "-3", ... before the extension.
std::filesystem::path FreePath(const std::filesystem::path& folder, const std::string& name);

// The folder handouts go to: the preference "handoutFolder" when set, else the default below.
std::filesystem::path Folder();
// $XDG_DOCUMENTS_DIR, else ~/Documents when it exists, else ~; with a "Sarnevo" folder inside.
std::filesystem::path DefaultFolder();
inline constexpr std::string_view kFolderKey = "handoutFolder";

// Writes through a temporary file beside path and renames it into place; on any failure (folder
// missing or unwritable, disk full) the temporary file is removed and error says why.
bool WritePdf(const Page& page, const std::filesystem::path& path, std::string* error);
bool WritePng(const engine::Image& image, const std::filesystem::path& path, std::string* error);

// The handout's files, made off the frame from copies: natively the PDF and the PNG beside it on a
// worker, both or neither; in a page the print page (the browser's print makes the PDF) and the PNG
// as a download. Empty paths are left out. The future holds why it failed, or nothing.
std::future<std::string> WriteHandout(Page page, engine::Image png, std::filesystem::path pdfPath,
                                      std::filesystem::path pngPath);
// False in a page: WriteHandout prints there, and no PDF file is left at the path.
bool WritesPdf();

} // namespace sarnevo::handout
