// sarnevo fhir export --findings S1 [--plan S2] [--alt S3] [--patient-name N] [--birth-date D]
//                     [--patient-id I] [--lang de|en] -o bundle.json
// sarnevo fhir import bundle.json [--lang de|en]
// Findings strings to a FHIR R4 collection Bundle and back. The export lists on stderr what the bundle
// does not carry; the import prints the three findings strings, one per line, and lists on stderr the
// resources it skipped.
#include "app/CommandLine.h"
#include "app/Commands.h"

#include "engine/core/OutputFile.h"
#include "engine/platform/Application.h"
#include "fhir/FhirBundle.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

namespace {
using sarnevo::app::Args;
using sarnevo::app::CommandLine;

// Shared by the error text of RunExport and the command's registration at the end, so both show
// the same options.
constexpr const char* kExportUsage =
    "--findings \"<string>\" [--plan \"<string>\"] [--alt \"<string>\"] [--patient-name N] [--birth-date "
    "YYYY-MM-DD] [--patient-id I] [--lang de|en] -o bundle.json";
constexpr const char* kImportUsage = "bundle.json [--lang de|en]";

// Hands back 2, so a caller can report and leave in one `return`. Exit code 1 is kept for files
// that cannot be read, written or imported.
int Usage(const char* words, const char* usage, const std::string& why) {
    std::fprintf(stderr, "sarnevo %s: %s\nusage: sarnevo %s %s\n", words, why.c_str(), words, usage);
    return 2;
}

// --lang stays accepted for scripts that pass it; findings reals are written with a decimal point in
// either language, because a string is read on devices of every language.
bool KnownLang(const std::string& lang) {
    return lang == "de" || lang == "en";
}

int RunExport(const Args& args) {
    CommandLine cl(
        args,
        {"--findings", "--plan", "--alt", "--patient-name", "--birth-date", "--patient-id", "--lang", "-o"},
        {});
    if (!cl.ok()) return Usage("fhir export", kExportUsage, cl.error());
    if (!cl.Has("--findings")) return Usage("fhir export", kExportUsage, "--findings is required");
    if (!cl.Has("-o")) return Usage("fhir export", kExportUsage, "-o is required");
    if (!KnownLang(cl.Get("--lang", "en")))
        return Usage("fhir export", kExportUsage, "--lang must be de or en");
    sarnevo::fhir::ExportInput in;
    in.strings[0] = cl.Get("--findings");
    if (cl.Has("--plan")) in.strings[1] = cl.Get("--plan");
    if (cl.Has("--alt")) in.strings[2] = cl.Get("--alt");
    in.patient = {cl.Get("--patient-name"), cl.Get("--birth-date"), cl.Get("--patient-id")};
    const auto r = sarnevo::fhir::ExportBundle(in);
    if (!r.ok) return Usage("fhir export", kExportUsage, r.error);
    for (const auto& w : r.warnings)
        std::fprintf(stderr, "warning: %s\n", w.c_str());
    const std::string out = cl.Get("-o");
    if (std::string why; !engine::WriteFileAtomically(out, r.bundle.dump(2) + "\n", &why)) {
        std::fprintf(stderr, "sarnevo fhir export: %s\n", why.c_str());
        return 1;
    }
    return 0;
}

int RunImport(const Args& args) {
    if (args.empty() || args[0].rfind("--", 0) == 0)
        return Usage("fhir import", kImportUsage, "the bundle file comes first");
    CommandLine cl(Args(args.begin() + 1, args.end()), {"--lang"}, {});
    if (!cl.ok()) return Usage("fhir import", kImportUsage, cl.error());
    if (!KnownLang(cl.Get("--lang", "en")))
        return Usage("fhir import", kImportUsage, "--lang must be de or en");
    const std::string& path = args[0];
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        std::fprintf(stderr, "sarnevo fhir import: %s: %s\n", path.c_str(), ec.message().c_str());
        return 1;
    }
    if (size > sarnevo::fhir::kMaxBundleBytes) {
        std::fprintf(stderr, "sarnevo fhir import: %s: the file is larger than %zu MiB\n", path.c_str(),
                     sarnevo::fhir::kMaxBundleBytes >> 20);
        return 1;
    }
    std::ifstream f(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const auto r = sarnevo::fhir::ImportBundle(text);
    if (!r.ok) {
        std::fprintf(stderr, "sarnevo fhir import: %s: %s\n", path.c_str(), r.error.c_str());
        return 1;
    }
    for (const auto& line : r.log)
        std::fprintf(stderr, "fhir import: %s\n", line.c_str());
    for (const auto& s : r.strings)
        std::cout << s << "\n";
    return 0;
}
} // namespace

SARNEVO_COMMAND({"fhir export", kExportUsage, RunExport});
SARNEVO_COMMAND({"fhir import", kImportUsage, RunImport});
