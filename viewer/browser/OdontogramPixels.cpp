// The chart's pixels in a page: no cairo there, our own rasteriser draws them.
#include "viewer/Odontogram.h"

namespace sarnevo::handout {

std::vector<engine::Color32> OdontogramPixels(const ToothChart& chart, const OdontogramStyle& style, int w,
                                              int h) {
    return RasterOdontogramPixels(chart, style, w, h);
}

} // namespace sarnevo::handout
