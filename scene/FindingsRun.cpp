// Executes findings commands on the scene model: one command number, one operation.
#include "scene/Definitions.h"
#include "scene/Findings.h"
#include "scene/Interface.h"

#include "engine/core/Log.h"

namespace sarnevo {

namespace {
void Execute(Interface& i, const FindingsCommand& c) {
    switch (c.number) {
    case 0:
        i.ConnectObject(c.Text(0), c.Text(1), c.Int(2), c.Int(3), c.Real(4), c.Real(5), c.Real(6));
        break;
    case 1:
        i.DyeGums(c.Int(0));
        break;
    case 2:
        i.ElevateTooth(c.Text(0), c.Int(1));
        break;
    case 3:
        i.MoveTooth(c.Text(0), c.Text(1));
        break;
    case 4:
        i.PlotTop(c.Text(0), c.Int(1), c.Int(2), c.matrix);
        break;
    case 5:
        i.SetCameraFocus(c.Text(0));
        break;
    case 6:
        // Only the two heads exist; other values leave the gender as it is.
        if (c.Int(0) == BG_Male || c.Int(0) == BG_Female) i.iGender = c.Int(0);
        break;
    case 7:
        i.SetGumOpacity(c.Int(0), c.Real(1));
        break;
    case 8:
        i.StartRoutine(i.MorphGums(c.Text(0), c.Real(1)));
        break;
    case 9:
        i.SetMode(c.Int(0));
        break;
    case 10:
        i.SetParamsHead(c.Real(0), c.Real(1), c.Real(2), c.Real(3));
        break;
    case 11:
        i.SetShowToothRoots(c.Flag(0));
        break;
    case 12:
        i.Show9er(c.Text(0), c.Flag(1));
        break;
    case 13:
        i.ShowET(c.Int(0), c.Int(1));
        break;
    case 14:
        i.ShowObject(c.Text(0), c.Int(1), c.Int(2), c.Int(3), c.Real(4), c.Real(5), c.Real(6));
        break;
    // The material field is read (it must be a number) but the root operation has no use for it.
    case 15:
        i.ShowRoot(c.Text(0), c.Int(1), c.Int(2), 0, c.Real(4), c.Real(5), c.Real(6));
        break;
    case 16:
        i.ShowText(c.Text(0), c.Text(1));
        break;
    case 17:
        i.TipTooth(c.Text(0), c.Int(1), c.Int(2));
        break;
    case 18:
        i.Hide9er();
        break;
    case 19:
        i.HideConnections();
        break;
    case 20:
        i.HideET();
        break;
    case 21:
        i.HideToothObjects(c.Text(0));
        break;
    default:
        break; // unknown numbers have no effect
    }
}
} // namespace

void Interface::ParseBefundDataString(const std::string& sBefund) {
    iLastStoppedAt.reset();
    sLastStopReason.clear();
    // A private copy: an operation may replace the stored strings while we walk this one.
    const std::string text = sBefund;
    const CutResult cut = CutRecords(text);
    for (size_t k = 0; k < cut.records.size(); ++k) {
        auto read = ReadRecord(cut.records[k]);
        auto stop = [&](const std::string& command, const std::string& why) {
            iLastStoppedAt = static_cast<int>(k);
            sLastStopReason = why;
            engine::Log::Warning("findings: record " + std::to_string(k) + " (command " + command + ") " +
                                 why + "; the rest of the findings is not shown");
        };
        if (auto* f = std::get_if<FieldFailure>(&read)) {
            const auto head = SplitFields(cut.records[k]).front();
            stop(f->field == 0 ? "?" : std::string(head),
                 "field " + std::to_string(f->field) + " " + f->reason);
            return;
        }
        const auto& c = std::get<FindingsCommand>(read);
        try {
            Execute(*this, c);
        } catch (const std::exception& e) {
            stop(std::to_string(c.number) + " " + std::string(CommandName(c.number)),
                 std::string("failed: ") + e.what());
            return;
        }
    }
}

} // namespace sarnevo
