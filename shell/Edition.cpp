// Compiled once per edition (SARNEVO_SECOND_EDITION set for the second): the only difference between
// the two executables.
#include "shell/Global.h"

namespace sarnevo {

bool MainEditionBuild() {
#ifdef SARNEVO_SECOND_EDITION
    return false;
#else
    return true;
#endif
}

} // namespace sarnevo
