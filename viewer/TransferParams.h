// The hand-over from the 2D pages to the 3D screen: up to three findings strings, the title bar text,
// the patient's photo and whether this is a patient (three strings to choose from) or a gallery image.
#pragma once

#include "engine/assets/Texture2D.h"

#include <memory>
#include <string>

namespace sarnevo {

class DentureControl;

class TransferParams {
public:
    inline static std::string param1;                        // findings string 0
    inline static std::string param2;                        // findings string 1 (standard-care plan)
    inline static std::string param3;                        // findings string 2 (alternative plan)
    inline static std::string paramWindowTitle;              // title bar text
    inline static std::shared_ptr<engine::Texture2D> patImg; // the patient's photo, or none
    inline static bool bPatMode = false;

    // Empty texts, no photo, gallery mode.
    static void Clear();

    // What a page hands to the 3D screen, in one piece.
    struct HandOver {
        std::string findings, plan, alt; // strings 0-2; a gallery image has only the first
        std::string title;
        std::shared_ptr<engine::Texture2D> photo;
        bool patient = false; // three strings to choose from
    };
    // The one way into the 3D screen: clears the record, fills it from h and calls Global::Load3DHead.
    // dc is the 3D screen controller of the caller's object, or none.
    static void HandOverTo3D(const HandOver& h, DentureControl* dc = nullptr);
};

} // namespace sarnevo
