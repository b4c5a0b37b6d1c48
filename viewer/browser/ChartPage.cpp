// The chart page in a page: not there yet. Its chart is drawn with cairo, which the browser build does
// not carry; the 3D screen's chart button leaves the screen as it is and the log says why.
#include "viewer/ChartPage.h"

#include "engine/core/Log.h"

namespace sarnevo {

void ChartPage::Open(const std::array<std::string, 3>&, const std::string&) {
    engine::Log::Warning("chart page: not available in the browser yet");
    bOpen = false;
}

bool ChartPage::OpenBundle(const std::filesystem::path&, std::string* error) {
    if (error) *error = "the chart page is not available in the browser yet";
    return false;
}

std::array<std::string, 3> ChartPage::Strings() {
    return {};
}

std::string ChartPage::Title() {
    return {};
}

std::optional<std::filesystem::path> ChartPage::SaveBundle(const std::filesystem::path&, std::string* error) {
    if (error) *error = "the chart page is not available in the browser yet";
    return std::nullopt;
}

void ChartPage::Show(Gui*) {
    bOpen = false;
}

void ChartPage::Back() {
    bOpen = false;
}

} // namespace sarnevo
