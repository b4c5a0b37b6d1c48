/*
 * Resets the static hand-over values and lets go of the photo.
 */
#include "viewer/TransferParams.h"

namespace sarnevo {

void TransferParams::Clear() {
    param1.clear();
    param2.clear();
    param3.clear();
    paramWindowTitle.clear();
    patImg.reset();
    bPatMode = false;
}

} // namespace sarnevo
