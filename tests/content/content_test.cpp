// The shipped content: the content check passes on the build's assets, the tables hold exactly the
// keys the app looks up, the rows that screens and users rely on read as they must, and the check
// itself finds each kind of fault in a small hand-made content tree.
#include "engine/assets/Resources.h"
#include "engine/gui/GUIText.h"
#include "gallery/ContentCheck.h"
#include "gallery/Pictures.h"
#include "shell/Lang.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace sarnevo {
namespace {

// The keys of each table, as the app looks them up.
const char* const kMainKeys =
    "loadingPatient navHome pleaseWait cancel navSearch showPatSearch home phone startDownload fax "
    "errObbDownload loginname logout save loginqorvel progTitle submit navHelp hidePatSearch chooseTopic "
    "serverConnect toApp gumOpacity back help helpText_tol index gumRecession password ok praxId waitMsg "
    "infoDownload qorveldentist nameOrId navInfo currPatient noExtStorage emptyKalteroVesmiraId navSettings "
    "patient helpText version search progTitle_tol handoutDate";
// The lists are single strings made of adjacent literals that the language joins with nothing
// between them. The space before each closing quote therefore separates the last key of one line
// from the first of the next; without it two keys would fuse into one word that matches no table
// row.
const char* const kCategoryKeys =
    "001Prophylaxe 009Parodontologie 015Fuellungen 018Endodontie 023FestsitzenderZahnersatzKronen "
    "024FestsitzenderZahnersatzBruecken 025HerausnehmbarerZahnersatz 039Implantologie "
    "040ImplantateZahnersatzFestsitzend 041ImplantateZahnersatzHerausnehmbar 051KFOZahnfehlstellungen "
    "052KFOApparaturen 053KFOApparaturenHerausnehmbar 059Allgemeines";
// Several names recur under different numbers, such as 067Vollguss and 074Vollguss or 060Diastema
// and 167Diastema. The number is part of the key, so both stay separate entries in the set built
// from this string.
const char* const kGalleryKeys =
    "002MundhygieneHilfsmittel 004Plaqueindex 005Blutungsindex 006PlaqueUndZahnstein 008Kariesentstehung "
    "010ScreeningIndex 011Furkation 012Elongation 013Rezession 014Schienung 016Eckenaufbau "
    "019AblaufVonKariesZurWurzelerkrankung 020AblaufWurzelbehandlung 022WurzelspitzenresektionUndWurzelrest "
    "024PraepUndProvisorium 030Teleskope 032TGeschiebe 033GeschiebeMitGeteilterBruecke 034Stegprothese "
    "035Wurzelstiftkappe 036GeschiebeMetallfrei 037HerausnehmbareBruecke 038TotaleProthese 044Seitenzahn "
    "047ExtensionsprotheseMitStegverblockung 048MitSteg 050MitKugelkopf 058Mundhygiene 060Diastema "
    "062Schaltluecke 063Interimsversorgung 064Modellguss 065CoverDenture 067Vollguss "
    "068VestibulaerVerblendet "
    "069Metallkeramik 070Vollkeramik 071Keramikschulter 072Verblendschale 074Vollguss "
    "075VestibulaerVerblendet 076Metallkeramik 077Vollkeramik 084AdhaesivBruecke 085Freiendbruecke "
    "086Hemisektion 087FrontzahnEinfach 088FrontzahnMehrfach 089Seitenzahn 090BeiUnterbrochenerZahnreihe "
    "091Freiendsituation 092Bleaching 093MundhygieneZahnbuerste 095Schmelzdefekte 098Inlays 100Onlays "
    "101SlotInlay 102Teilkrone 103Fissurenversiegelung 104AmalgamKomposit 108Veneers "
    "111BedingtAbnehmbareBruecke 114BracketsBaender 115RetainerLingual 117Gaumennahterweiterung "
    "118Lingualbogen 121Headgear 125Positioner 126NanceHaltebogen 127QuadHelix 133Palatinalbogen "
    "139Implantatarten 140Verankerungen 141Pfosten 150MitMagnetics 151Abrasion 152FehlenderZahn "
    "153RetinierterZahn 154Schmelzriss 155ZahnImDurchbruch 156Fuehrungsschablone 157Geschiebe "
    "158Stiftaufbauten 159Lueckenschluss 161Hilfsmittel 162Lueckenhalter 167Diastema 168Progenie "
    "169Prognathie 170Deckbiss 171NichtanlageVonZaehnen 172Kreuzbiss 174Bionator 176Funktionsregler "
    "179Gebissformer 180Aktivatoren 181SchiefeEbene 183KontralateraleVersorgung 184BeiZahnlosigkeit "
    "186Praedilektionsstellen 187AbrasionDurchZaehneputzen 190VorschubDoppelplatte 192Lueckenhalter "
    "193KFOPlatten 194Pendulum";
// These are stems, not complete keys: the image table holds two rows for each, the stem with
// ".Title" and the stem with ".Descr". Spelling has to match the tables byte for byte. A stem
// changed here alone gives two missing and two unexpected keys in each language.
const char* const kImageKeys =
    "t002TotalprotheseOberkiefer t003TotalprotheseUnterkiefer t008Diastema t009Schmelzriss "
    "t010RetinierterZahn t011Abrasion t012FehlenderZahn t013ZahnImDurchbruch t014GesunderZahnQuerschnitt "
    "t015KariesPhase1 t019PraeparationFrontzahn t021PraeparationSeitenzahn t022ProvisorischeKroneSeitenzahn "
    "t023ProvisorischeBrueckeFrontzahn t030InterimsversorgungGaumenansicht t032CoverDentureGold "
    "t033MetallfreierZahnersatzPraeparation t034MetallfreierZahnersatzHerstellung "
    "t036MetallfreierZahnersatzEinsetzen t037WurzelstiftkappeGold t038StegprotheseGoldSchritt1 "
    "t039StegprotheseGoldSchritt2 t040geteilteBrueckeSchritt1 t041geteilteBrueckeSchritt2 "
    "t042geteilteBrueckeSchritt3 t043HerausnehmbareBrueckeGold t044KroneGold t045KroneNEM "
    "t046KroneKunststoffGold t047KroneKeramikGold t048KroneKunststoffNEM t049KroneKeramikNEM "
    "t050KroneKeramikGold t051BrueckeGold t052KroneKeramikNEM t053KroneVollkeramik t054BrueckeNEM "
    "t055KroneOhneKeramikschulter t056KroneMitKeramikschulter t057FehlendeVerblendschale "
    "t058NeueVerblendschale t059BrueckeKunststoffGold t060BrueckeKeramikGold t061BrueckeKunststoffNEM "
    "t062BrueckeKeramikNEM t063Furkation1Stadium t066Elongation t068RezessionKlasse1 "
    "t074BrueckeFrontzahnFrontansicht t075BrueckeFrontzahnGaumenansichtGold t076BrueckeKeramikGold "
    "t078BrueckeKeramikNEM t079BrueckeFrontzahn t080BrueckeFrontzahnGaumenansicht t081BrueckeVollkeramik "
    "t082BrueckeVollkeramik t083BrueckeFrontzahn t084BrueckeFrontzahnGaumenansicht t086PlaqueindexPI "
    "t089ScreeningIndexUnterkiefer t094TeleskoparbeitOberkieferGold t095TeleskoparbeitOberkieferNEM "
    "t096TGeschiebeUnterkieferGold t097TGeschiebeUnterkieferNEM t098ModellgussOberkieferGold "
    "t099ModellgussOberkieferNEM t100AdhaesivbrueckeFrontansicht t101AdhaesivbrueckeGaumenansichtNEM "
    "t102AdhaesivbrueckeAussenansichtGold t103AdhaesivbrueckeInnenansichtGold "
    "t104AdhaesivbrueckeAussenansichtNEM t105AdhaesivbrueckeInnenansichtNEM t106FreiendbrueckeSeitenansicht "
    "t107FreiendbrueckeKeramikGold t108FreiendbrueckeKeramikNEM t109FreiendbrueckeVestibulaerVerblendetGold "
    "t110FreiendbrueckeVestibulaerVerblendetNEM t111FreiendbrueckeVollkeramik "
    "t112HemisektionMitTeilextraktionDistal t113HemisektionMitTeilextraktionMesial t114KroneDistalGold "
    "t115KroneMesialGold t116EinzelimplantatSchematischerAufbau "
    "t117EinzelimplantatFrontzahnAufbauKeramikKroneGold t118EinzelimplantatFrontzahnAufbauKeramikKroneNEM "
    "t119EinzelimplantatFrontzahnAufbauVollkeramik t120EinzelimplantatFrontzahnKeramikKrone "
    "t121MehrereImplantateSchematischerAufbau t122SchematischerAufbauGaumensicht "
    "t123EinzelimplantateFrontzahnAufbauKeramikKronenGold t124EinzelimplantateFrontzahnAufbauVollkeramik "
    "t125EinzelimplantateFrontzahnKeramikKronen t126EinzelimplantateSeitenzahnAufbauKeramikKronenGold "
    "t127EinzelimplantateSeitenzahnAufbauKeramikKronenNEM t128EinzelimplantateSeitenzahnSeitenansicht "
    "t129UnterbrocheneZahnreiheSchematischerAufbau t130ImplantatversorgungBeiUnterbrochenerZahnreihe "
    "t131ImplantateMitAufbauBeiUnterbrochenerZahnreihe t132Freiendsituation "
    "t133BrueckenversorgungBeiFreiendsituation t135ManuelleAufbereitung t136MaschinelleAufbereitung "
    "t137DesinfektionUndSpuelung t140Wurzelspitzenresektion t141Wurzelrest t142ElongationUndKippung "
    "t143RezessionKlasse2 t144RezessionKlasse3 t145RezessionKlasse4 t146Furkation2Stadium "
    "t147Furkation3Stadium t148KariesPhase2 t149KariesPhase3 t150ZerstoerterZahn t151VorBleaching "
    "t152NachBleaching t153Zahnhoelzer t154Interdentalbuerstchen t155Zahnseidenhalter t156Zahnseide "
    "t157Superfloss t158Superfloss t159Interdentalbuerstchen t161AussenseiteFrontzaehne "
    "t162AussenseiteBackenzaehne t163InnenseiteFrontzaehne t164InnenseiteBackenzaehne t165Kauflaechen "
    "t166DarstellungVonZahnbelaegen t167EinfaerbenDerZahnbelaege t168PlaqueEinfaerbungStufe1 "
    "t169PlaqueEinfaerbungStufe2 t170PlaqueEinfaerbungStufe3 t171PlaqueStufe1 t172PlaqueStufe2 "
    "t173PlaqueStufe3 t174SondierenOhneBlutung t175SondierenMitBlutung t176Frontzahntrauma t178Praeparation "
    "t179Aetzung t180Eckenaufbau t181Aushaerten t182FertigerEckenaufbauNachFrontzahntrauma t183Schmelzdefekt "
    "t184Praeparation t185Aetzung t186Aufbau t187Aushaerten t188FertigerAufbau t189PraeparationInlay "
    "t190InlayGold t191InlayNEM t192InlayKeramik t193PraeparationOnlay t194OnlayGold t195OnlayKeramik "
    "t196PraeparationSlotInlay t197SlotInlayMesial t198SlotInlayBuccal t199PraeparationTeilkrone "
    "t200TeilkroneGold t201TeilkroneNEM t202TeilkroneKeramik t203FissurenversiegelungSchritt1 "
    "t204FissurenversiegelungSchritt2 t205FissurenversiegelungSchritt3 t206Amalgamfuellung "
    "t207Kunststofffuellung t208PraeparationVeneer t209Veneer "
    "t210ImplantatgetrageneBrueckeSchematischerAufbau t211EinzelimplantateAufbauKeramikBrueckeGold "
    "t212EinzelimplantateAufbauVollkeramikBruecke t213Schaltluecke t214ImplantateBeiEinerSchaltluecke "
    "t215ImplantateSchaltlueckeSchematischerAufbau t216Implantatbruecke "
    "t217ExtensionsprotheseSchematischerAufbau t218ImplantatMitStegGoldSchematischerAufbau "
    "t219ImplantateMitStegGold t220TotalprotheseMitKugelkopf t221BedingtAbnehmbareBrueckeSchematischerAufbau "
    "t222ImplantateFuerBedingtAbnehmbareBruecke t223EndgueltigeVersorgungEinerBedingtAbnehmbarenBruecke "
    "t225BracketsAussenMetall t226BracketsInnen t228Retainer t229Retainer t230Retainer "
    "t232GaumennahterweiterungGNE t233Lingualbogen t245ElastoFinisherPositioner t246NanceHaltebogen "
    "t247QuadHelix t248Zahnbuerste t257Wurzelfuellung t258Retainer t259BracketsAussenKeramik "
    "t260HeadgearKlassisch t261HeadgearUndAktivator t262HeadgearUndElastoAligner t265BracketsAussenGold "
    "t267StegprotheseNEMSchritt1 t268StegprotheseNEMSchritt2 t269WurzelstifkappeNEM "
    "t270HerausnehmbareBrueckeNEM t271HerausnehmbareBrueckeKeramik t272CoverDentureNEM "
    "t273HeadgearProfilansicht t274Palatinalbogen t275Stufenzylinder t276Stufenschraube "
    "t277Schraubenimplantat t278Zylinderimplantat t279Zylinderschraube t280Apikalschraube "
    "t281VerankerungSchraubeZentral t282VerankerungSchraubeSeitlich t283VerankerungOhneSchraube "
    "t285VerankerungFuerStegaufbau t286VerankerungFuerKugelkopf t288ImplantatpfostenVariante1 "
    "t289ImplantatpfostenVariante2 t290ImplantatpfostenVariante3 t291ImplantatpfostenVariante4 "
    "t292ImplantatpfostenVariante5 t293ImplantatpfostenVariante6 t294ImplantatpfostenVariante7 "
    "t295ImplantatpfostenVariante8 t296ImplantatpfostenVariante9 t297ModellgussOberkieferGoldGaumenfrei "
    "t298ModellgussOberkieferNEMGaumenfrei t306ImplantateMitMagneticsOberkiefer "
    "t307MagnetbefestigteProtheseSchematischerAufbau t310ModellgussUnterkieferGold "
    "t311ModellgussUnterkieferNEM t312ModellgussUnterkieferGoldMitLingualbuegel "
    "t313ModellgussUnterkieferNEMMitLingualbuegel t314TeleskoparbeitUnterkieferGoldAussenansicht "
    "t315TeleskoparbeitUnterkieferGoldInnenansicht t316TeleskoparbeitUnterkieferNEMAussenansicht "
    "t317TeleskoparbeitUnterkieferNEMInnenansicht t318EntstehungVonKariesStufe1 "
    "t319EntstehungVonKariesStufe2 "
    "t320EntstehungVonKariesStufe3 t321EntstehungVonKariesStufe4 t323Ausgangssituation "
    "t324Fuehrungsschablone "
    "t325Fuehrungsschablone t326Fuehrungsschablone t327GeschiebeUnterkieferGold t328GeschiebeUnterkieferNEM "
    "t329GeschiebeUnterkieferSeitenansicht t330TGeschiebeOberkieferGold t331TGeschiebeOberkieferNEM "
    "t333SchieneOberkiefer t334SchieneUnterkiefer t335PraeparationFuerStiftaufbau t336StiftaufbauGold "
    "t337StiftaufbauNEM t338StiftaufbauKeramik t339KroneMesialNEM t340KroneDistalNEM t341LueckenschlussHalb "
    "t342LueckenschlussMitWanderung t343LueckenschlussKomplett t344Kofferdam "
    "t345BrueckeFrontzahnGaumenansichtNEM t346AdhaesivbrueckeGaumenansichtGold "
    "t347InterimsversorgungFrontansicht t349LueckenhalterHerausnehmbar t352Interdentalbuerstchen "
    "t353Diastema "
    "t354ProgenieSeitenansicht t355Prognathie t356DeckbissSeitenansicht t357NichtanlageVonZaehnen "
    "t358Kreuzbiss t359ProgenieFrontansicht t361ProgenieFrontansicht t365Funktionsregler t368Gebissformer "
    "t370SchiefeEbene t372KontralateraleVersorgungImplantate t373KontralateraleVersorgungKeramikkronen "
    "t374ImplantateMitStegNEMSchematischerAufbau t375ImplantateMitStegNEM "
    "t376ImplantatversorgungBeiZahnlosigkeitImplantate t377ImplantatversorgungBeiZahnlosigkeitFestsitzend "
    "t378ImplantatversorgungBeiZahnlosigkeitFestsitzend t385ImplantateMitMagneticsUnterkiefer "
    "t386MagnetbefestigteProtheseSchematischerAufbau t387PaedilektionsstelleSeitenansicht "
    "t388PraedilektionsstellenAufsicht t390DentinAdhaesivTechnik t391TeilkroneMetallkeramikGold "
    "t392TeilkroneMetallkeramikNEM t393Glasionomer t394AbrasionDurchZaehneputzen "
    "t395ScreeningIndexOberkiefer "
    "t397Zahnstein t398Mikrodens t399MikrodensPraeparation t400MikrodensAetzung t402AktivatorZwangsbiss "
    "t405AktivatorOffenerBiss t407VorschubDoppelplatteMitFrontalemFuehrungsstab "
    "t408VorschubDoppelplatteMitSeitlichemFuehrungssporn t410LueckenhalterHerausnehmbar t412KFOPlatte "
    "t413KFOPlatte t414KFOPlatte t416Pendulum t418LueckenhalterFestsitzend t419AktivatorUnterkieferRuecklage "
    "t420KFOPlatteDiastema t421UBuegelaktivator t422Bionator t423KFOPlatteKreuzbiss t424Bionator";
// A new message needs its key here and a row in both language tables. A row added to the tables
// alone is reported as unexpected, and a key added here alone as missing, once per language.
const char* const kMessageKeys =
    "settingsSaved qorvelas_SessionsIDUnknown qorvelas_VXNumberUnknown sslCheckFailed "
    "qorvelas_SessionIDTimeout unknownError qorvelas_LoginWrong noConnection qorvelas_InputMissing timeOut "
    "qorvelas_QueryEmpty handoutSaved handoutFindingsFailed handoutFolderFailed handoutWriteFailed "
    "settingsNotSaved netRefused netUnreachable netNoName netTimeout netDropped netTls netHandoff "
    "netRedirect "
    "netTooLarge netFailed rootsUnderGum settingsDiskFull settingsNotWritable";

// Splits a key list at whitespace. Runs of spaces and a trailing space yield no empty word, and a
// repeated word is kept once: "a b a" gives a and b. A key listed twice is therefore not noticed
// here.
std::set<std::string> Words(const char* text) {
    std::istringstream in(text);
    std::set<std::string> out;
    for (std::string w; in >> w;)
        out.insert(w);
    return out;
}

// Reduces a table to its keys in the same set type that Words returns, so that the two can be
// searched in both directions. The texts play no part in this comparison.
std::set<std::string> KeysOf(const Lang::Table& t) {
    std::set<std::string> out;
    for (const auto& [k, v] : t)
        out.insert(k);
    return out;
}

// Runs the check with its default expectations against the resource root in force, unlike the
// fixture further down, which passes its own small counts and its own root.
TEST(Content, PassesTheContentCheck) {
    // A non-fatal failure per problem, so one run lists them all instead of ending at the first.
    for (const auto& problem : CheckContent())
        ADD_FAILURE() << problem;
}

// Compares the key lists above with the five tables in both languages, ten comparisons in all. The
// test looks at keys only; what the rows say is the business of the tests that follow.
TEST(Content, TablesHoldExactlyTheKeysTheAppUses) {
    const Lang lang;
    std::set<std::string> imageKeys;
    for (const auto& k : Words(kImageKeys)) {
        imageKeys.insert(k + ".Title");
        imageKeys.insert(k + ".Descr");
    }
    // Counts the stems, so the image table is expected to hold 642 rows per language. It also
    // guards the string itself: if a separating space between two literals is lost, two stems
    // become one and the count drops to 320.
    EXPECT_EQ(Words(kImageKeys).size(), 321u);
    // The map's keys are the table names that Lang takes, both for the resource path and for the
    // lookup. A further table needs an entry here to be compared at all.
    const std::map<std::string, std::set<std::string>> expected{{"main", Words(kMainKeys)},
                                                                {"category", Words(kCategoryKeys)},
                                                                {"gallery", Words(kGalleryKeys)},
                                                                {"image", imageKeys},
                                                                {"message", Words(kMessageKeys)}};
    for (const auto& [name, keys] : expected)
        for (bool german : {true, false}) {
            // The messages below name just the key, and the same key is looked for in two
            // languages. The trace adds the path of the table being compared.
            SCOPED_TRACE(Lang::ResourcePath(name, german));
            const auto actual = KeysOf(lang.table(name, german));
            // First direction: a key the app looks up must have a row. A renamed row shows up in
            // both directions, once as missing under its old name and once as unexpected under its
            // new one.
            for (const auto& k : keys)
                if (!actual.contains(k)) ADD_FAILURE() << "missing " << k;
            // Second direction: a row without a listed key fails too, so texts that no list
            // accounts for cannot gather in the tables.
            for (const auto& k : actual)
                if (!keys.contains(k)) ADD_FAILURE() << "unexpected " << k;
        }
}

// Pins sample rows as raw text. Trailing tabs, the line break inside a label and quotation marks
// inside a message are part of the value, so trimming or normalising the tables or their loading
// makes this fail.
TEST(Content, RowsThatMustReadExactly) {
    const Lang lang;
    // Each row gives one key with its German and its English text. The two need not have the same
    // form: one gallery name carries trailing tabs in German and none in English, and one label
    // has a line break in German alone.
    const struct {
        const char* table;
        const char* key;
        const char* de;
        const char* en;
    } rows[] = {
        {"gallery", "162Lueckenhalter", "Lückenhalter\t\t\t\t\t\t\t\t\t", "Spacers\t\t\t\t\t\t\t\t\t"},
        {"gallery", "085Freiendbruecke", "Freiend\t\t\t\t\t\t\t\t", "Cantilever"},
        {"gallery", "019AblaufVonKariesZurWurzelerkrankung", "Karies und Wurzelerkrankung - Ablauf",
         "Cavities and Root Diseases - Procedure"},
        {"main", "gumOpacity", "Zahnfleisch-\nsichtbarkeit", "gum opacity"},
        {"main", "progTitle", "Kaltero Sarnevo 3D App", "Kaltero Sarnevo 3D App"},
        {"main", "progTitle_tol", "Kaltero Tolmira", "Kaltero Tolmira"},
        {"category", "018Endodontie", "Endodontie - Wurzelbehandlung", "Endodontics - Root Treatments"},
        {"message", "qorvelas_VXNumberUnknown",
         "Unbekannte Kaltero Vesmira Nr. Bitte überprüfen Sie Ihre Angaben im Reiter \"Einstellungen\".",
         "Unknown Kaltero Vesmira ID"},
        {"image", "t233Lingualbogen.Title", "Lingualbogen", "Lingual arch"},
        {"image", "t233Lingualbogen.Descr",
         "Er kann Teil einer kieferorthopädischen Apparatur sein und wird z.B. zum Positionieren der "
         "Seitenzähne bzw. "
         "zum Kippen der Frontzähne eingesetzt.",
         "It can be used as a part of an orthodontic apparatus and is used to position the side teeth or to "
         "tilt the "
         "anterior teeth."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.key);
        // The flag chooses the language, true for German and false for English, as in the key
        // comparison above.
        const auto& de = lang.table(r.table, true);
        const auto& en = lang.table(r.table, false);
        // The lookup is guarded so that an absent key is reported as the text "<missing>" against
        // the expected one, and the loop goes on to the remaining rows.
        EXPECT_EQ(de.contains(r.key) ? de.at(r.key) : "<missing>", r.de);
        EXPECT_EQ(en.contains(r.key) ? en.at(r.key) : "<missing>", r.en);
    }
    // Exactly one German image title ends in a tab, the one whose joined text keeps it.
    std::vector<std::string> tabbed;
    // Looks at the whole German image table, descriptions as well as titles, and collects the keys
    // so that a failure names the rows concerned.
    for (const auto& [k, v] : lang.languageImageDE)
        if (v.ends_with('\t')) tabbed.push_back(k);
    // Comparing the complete list catches both changes: a tab lost from the one row that has it,
    // and a tab that slipped into another.
    EXPECT_EQ(tabbed, std::vector<std::string>{"t124EinzelimplantateFrontzahnAufbauVollkeramik.Title"});
}

// Checks the four help texts, two editions in two languages, by shape and wording rather than word
// for word. Only the two English ones are compared in full, and with each other.
TEST(Content, HelpTextsFollowTheirOutline) {
    const Lang lang;
    const auto& de = lang.languageMainDE;
    const auto& en = lang.languageMainEN;
    // These stop the test, because the rest of it fetches the four texts with at() and has nothing
    // to check without them.
    ASSERT_TRUE(de.contains("helpText") && de.contains("helpText_tol"));
    ASSERT_TRUE(en.contains("helpText") && en.contains("helpText_tol"));
    // About the lengths the screens were laid out for.
    const struct {
        // A reference to the text inside the table. It stays valid because lang lives until the
        // end of the test and nothing changes its tables.
        const std::string& text;
        int length;
    } sizes[] = {{de.at("helpText"), 2923},
                 {de.at("helpText_tol"), 2385},
                 {en.at("helpText"), 1945},
                 {en.at("helpText_tol"), 1943}};
    for (const auto& s : sizes) {
        // Length is measured in characters, not with size(): an umlaut takes two bytes in UTF-8,
        // so a byte count would make the German texts look longer than they read.
        const int n = Utf8Length(s.text);
        // The tolerance is a tenth in integer division. For 2923 that is 292, so lengths from 2631
        // to 3215 pass. The excerpt in the message is cut by bytes and serves only to tell which
        // text failed.
        EXPECT_NEAR(n, s.length, s.length / 10) << s.text.substr(0, 40);
        // Three line breaks in a row would show as more than one empty line. Together with the
        // next check, a text must have paragraphs, and they must be set apart by exactly one empty
        // line.
        EXPECT_EQ(s.text.find("\n\n\n"), std::string::npos);
        EXPECT_NE(s.text.find("\n\n"), std::string::npos);
    }
    // The main edition's German text leads into the product link; the other texts do not.
    EXPECT_TRUE(de.at("helpText").ends_with("Erfahren Sie Näheres unter"));
    EXPECT_FALSE(de.at("helpText_tol").ends_with("unter"));
    // Only the German main edition talks about the practice software.
    EXPECT_NE(de.at("helpText").find("Qorvel"), std::string::npos);
    for (const auto* t : {&de.at("helpText_tol"), &en.at("helpText"), &en.at("helpText_tol")})
        EXPECT_EQ(t->find("Qorvel"), std::string::npos);
    // The two checks work as a pair: the second edition must use its own product name and must not
    // contain the main edition's, which catches a paragraph copied across without being adapted.
    EXPECT_NE(de.at("helpText_tol").find("Kaltero Tolmira"), std::string::npos);
    EXPECT_EQ(de.at("helpText_tol").find("Sarnevo"), std::string::npos);
    // The English texts differ only in the product's name.
    std::string tol = en.at("helpText_tol");
    // The phrase searched for is 19 characters long, and only its first occurrence is replaced, so
    // a second one would make the comparison below fail. If it does not occur, find returns npos
    // and replace throws std::out_of_range, which also fails the test.
    tol.replace(tol.find("Kaltero Tolmira app"), 19, "Kaltero Sarnevo 3D App");
    EXPECT_EQ(tol, en.at("helpText"));
}

// Returns an empty string when the resource does not load, so a missing text and an empty one look
// alike. Callers that need the text assert that it is not empty before checking anything else.
std::string Text(const char* resource) {
    auto t = engine::Resources::LoadText(resource);
    return t ? t->text() : std::string();
}

// Moves on by one byte after each hit, so overlapping occurrences count: two line breaks are found
// twice in a run of three. For the single line break it is used with, the result is the plain
// number of breaks.
size_t Count(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (auto at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
        ++n;
    return n;
}

// The first fault in the markup the information page allows: <b>, <i> and <size=N> only, each
// closed in the order opened, and no angle bracket outside a tag. Empty when the text is clean.
// Stricter than the GUI, which shows a tag it does not understand as typed and lets <b> and
// <size> close across each other.
std::string MarkupFault(const std::string& s) {
    // The tags still open, innermost last. Comparing each closing tag with the last entry is what
    // enforces the nesting order.
    std::vector<std::string> open;
    for (size_t i = 0; i < s.size(); ++i) {
        // A complete tag is skipped as a whole further down, so a '>' met here lies outside one.
        // "a > b" gives "stray '>' at byte 2"; positions count bytes from zero.
        if (s[i] == '>') return "stray '>' at byte " + std::to_string(i);
        if (s[i] != '<') continue;
        const size_t close = s.find('>', i);
        // In "<b>halb</b" the second '<' has no '>' after it and is reported at byte 7. For "a <
        // b" it is byte 2.
        if (close == std::string::npos) return "'<' without '>' at byte " + std::to_string(i);
        const std::string tag = s.substr(i + 1, close - i - 1);
        // The length test is needed because "size=" alone leaves nothing to search, and
        // find_first_not_of would return npos as it does for a proper number. "size=24" passes,
        // while "size=2a" fails at the letter.
        const bool size = tag.starts_with("size=") && tag.size() > 5 &&
                          tag.find_first_not_of("0123456789", 5) == std::string::npos;
        if (tag == "b" || tag == "i" || size) {
            // The number is dropped when a size tag is stored, since it is closed by a bare
            // "</size>". Stored as "size=24" it would never match.
            open.push_back(size ? "size" : tag);
        } else if (tag.starts_with('/')) {
            // The empty test must come first, because back() on an empty vector is undefined. In
            // "<size=24><b>gekreuzt</size></b>" the innermost open tag is b when "</size>" arrives
            // at byte 20, so the result is "</size> at byte 20 closes <b>".
            if (open.empty() || open.back() != tag.substr(1))
                return "<" + tag + "> at byte " + std::to_string(i) + " closes " +
                       (open.empty() ? std::string("nothing") : "<" + open.back() + ">");
            open.pop_back();
        } else {
            return "tag <" + tag + "> at byte " + std::to_string(i) + " is not allowed";
        }
        // Continues at the closing bracket, and the loop's increment then steps past it. Without
        // this jump the tag's own '>' would be reported as stray.
        i = close;
    }
    // What is left on the stack was never closed; the innermost tag is the one named. "<b>offen"
    // gives "<b> is not closed".
    return open.empty() ? std::string() : "<" + open.back() + "> is not closed";
}

// The page test below relies on an empty result meaning sound markup, so the helper is tried on
// small texts first, both sound and broken.
TEST(Content, MarkupFaultFindsEachBrokenTag) {
    const struct {
        const char* text;
        bool clean;
    } cases[] = {
        {"plain", true},
        {"<size=24><b>1. Titel</b></size>\n\nText mit <i>kursiv</i>.", true},
        {"<size=14>Stand</size>", true},
        {"<b>offen", false},
        {"zu</b>", false},
        {"<size=24><b>gekreuzt</size></b>", false},
        {"<b>falsch</i>", false},
        {"<size=>leer</size>", false},
        {"<size=2a>keine Zahl</size>", false},
        {"<color=red>Farbe</color>", false},
        {"<u>fremd</u>", false},
        {"<b>halb</b", false},
        {"a < b", false},
        {"a > b", false},
    };
    // Checks only whether a fault was reported, not its wording. The result is printed on failure,
    // so a sound text that was refused shows the reason.
    for (const auto& c : cases)
        EXPECT_EQ(MarkupFault(c.text).empty(), c.clean) << c.text << ": " << MarkupFault(c.text);
}

// Checks the contact block and the two parts of the privacy statement by structure: lines,
// headings, markup and approximate length. The wording can change within that frame.
TEST(Content, InformationPageTexts) {
    const std::string contact = Text("texts/contact");
    const std::string part1 = Text("texts/privacy_1");
    const std::string part2 = Text("texts/privacy_2");
    // Absent texts stop the test here, before each later check fails for the same reason.
    ASSERT_FALSE(contact.empty());
    ASSERT_FALSE(part1.empty());
    ASSERT_FALSE(part2.empty());
    // One item per line: company, street, town, country, telephone, fax, e-mail, web.
    EXPECT_EQ(Count(contact, "\n"), 7u);
    // The line breaks in the patterns tie each label to the start of its line, or the company form
    // to the end of its own. The loop checks that the items are present, not the order they come
    // in.
    for (const char* item :
         {"GmbH\n", "\nDeutschland\n", "\nTelefon +", "\nTelefax +", "\nE-Mail: ", "\nWeb: www."})
        EXPECT_NE(contact.find(item), std::string::npos) << item;
    EXPECT_FALSE(contact.ends_with("\n"));
    // The contact block goes into a rich-text label, so it must not carry markup of its own.
    EXPECT_EQ(contact.find_first_of("<>"), std::string::npos);
    // The statement's sections in order, each heading bold at size 24 and closed on its own line.
    auto heading = [](const std::string& text, const std::string& title, size_t from) {
        // The tags in front of the title keep numbers apart: a search for "1. " with them cannot
        // match the heading of section 11. The search starts at the given position, so a heading
        // that stands earlier counts as not found.
        const auto at = text.find("<size=24><b>" + title, from);
        if (at == std::string::npos) return at;
        const auto end = text.find('\n', at);
        // Takes the rest of the text when the heading is on the last line and no line break
        // follows. Only the first match is examined: if its tags are not closed on that line, the
        // heading counts as missing.
        const auto line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        return line.ends_with("</b></size>") ? at : std::string::npos;
    };
    size_t at = 0;
    for (int i = 1; i <= 10; ++i) {
        // Each search begins at the heading found before it, which makes this a test of order as
        // well as presence. When one is missing the position stays where it was, so the sections
        // after it are still looked for.
        const auto next = heading(part1, std::to_string(i) + ". ", at);
        EXPECT_NE(next, std::string::npos) << "section " << i;
        if (next != std::string::npos) at = next;
    }
    at = 0;
    // The second part goes on with the numbering, with one unnumbered heading expected between
    // sections 12 and 13.
    for (const std::string t : {"11. ", "12. ", "Datenschutzbeauftragter", "13. "}) {
        const auto next = heading(part2, t, at);
        EXPECT_NE(next, std::string::npos) << t;
        if (next != std::string::npos) at = next;
    }
    // The footer is the last line, at size 14.
    const auto footer = part2.rfind("\n<size=14>Stand: ");
    // Stops here because the position is used below to show that nothing follows the footer.
    ASSERT_NE(footer, std::string::npos);
    EXPECT_TRUE(part2.ends_with("</size>"));
    // The position found is that of the line break before the footer, so the search starts one
    // further on; otherwise it would find that same break.
    EXPECT_EQ(part2.find('\n', footer + 1), std::string::npos);
    for (const auto* part : {&part1, &part2}) {
        // Compared with an empty string rather than tested with empty(), so that a failure prints
        // the description of the fault.
        EXPECT_EQ(MarkupFault(*part), "");
        // The GUI reads the markup cleanly too.
        const engine::TextRun run(*part, nullptr, 16, engine::FontStyle::Normal, true);
        // The second opinion comes from the class that lays out the text: it must report no error,
        // and what remains visible must contain no angle bracket, since an unrecognised tag would
        // be shown as typed.
        EXPECT_EQ(run.error(), "");
        EXPECT_EQ(run.visible().find_first_of("<>"), std::string::npos);
        // Headings at 24, the footer at 14, nothing else.
        for (auto s = part->find("<size="); s != std::string::npos; s = part->find("<size=", s + 1)) {
            // Six is the length of "<size=". In "<size=24>" at position 0 the '>' is at 8, and 8 -
            // 0 - 6 leaves the two digits "24".
            const auto value = part->substr(s + 6, part->find('>', s) - s - 6);
            EXPECT_TRUE(value == "24" || value == "14") << value;
        }
        EXPECT_EQ(part->find("\n\n\n"), std::string::npos);
    }
    // About the lengths the privacy window was laid out for, markup included.
    EXPECT_NEAR(Utf8Length(part1), 15080, 1500);
    // The shorter part gets a wider margin in proportion: 1160 to 1760 characters pass, about a
    // fifth either way against a tenth for the first part.
    EXPECT_NEAR(Utf8Length(part2), 1460, 300);
}

// A JPEG of the given size.
std::string Jpeg(int w, int h) {
    // One flat colour is enough, because the picture cases below are about presence, decoding and
    // size, not about what is shown.
    engine::Texture2D t(w, h, false);
    t.Fill({120, 140, 160, 255});
    const auto bytes = t.EncodeToJPG(80);
    // The bytes go into a std::string because the fixture keeps every file's content, text or
    // picture, in one map. A string holds zero bytes without being cut short.
    return {bytes.begin(), bytes.end()};
}

// A small content tree that passes the check, and one fault at a time.
class ContentCheckFixture : public ::testing::Test {
protected:
    // Prepares the content in memory only; nothing reaches the disk until Check() is called, so a
    // test can alter files_ first.
    void SetUp() override {
        // The resource root is shared by the whole process. It is kept here, before Check() points
        // it elsewhere, so that TearDown can put it back.
        saved_ = engine::Resources::root();
        // One folder per test and process: ctest runs the tests of this file side by side.
        dir_ = std::filesystem::temp_directory_path() /
               ("sarnevo-content-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(::getpid()));
        // The entries depend on each other: the category and gallery names are keys in the
        // language tables, image 410 names gallery 162 as its parent, t410Probe leads to its title
        // and description rows, and both pictures carry the sizes set in Pictures. The English
        // description of 63 characters sits exactly on its lower limit. Changing one entry alone
        // usually breaks a link to another.
        files_ = {
            {"lang/main_de.json", R"({"progTitle": "Kaltero Sarnevo 3D App"})"},
            {"lang/main_en.json", R"({"progTitle": "Kaltero Sarnevo 3D App"})"},
            {"lang/category_de.json", R"({"001Prophylaxe": "Prophylaxe"})"},
            {"lang/category_en.json", R"({"001Prophylaxe": "Prophylaxis"})"},
            {"lang/gallery_de.json", R"({"162Lueckenhalter": "Lückenhalter\t\t"})"},
            {"lang/gallery_en.json", R"({"162Lueckenhalter": "Spacers"})"},
            {"lang/image_de.json",
             R"({"t410Probe.Title": "Lückenhalter", "t410Probe.Descr": ")" + std::string(70, 'd') + R"("})"},
            {"lang/image_en.json",
             R"({"t410Probe.Title": "Spacer", "t410Probe.Descr": ")" + std::string(63, 'e') + R"("})"},
            {"lang/message_de.json", R"({"ok": "OK"})"},
            {"lang/message_en.json", R"({"ok": "OK"})"},
            {"cat.json",
             R"({"01": {"Name": "001Prophylaxe", "Galleries": {"162": {"Text": "162Lueckenhalter", "Img": "thumb_162.jpg"}}}})"},
            {"img.json",
             R"({"410": {"Parent": "162", "Text": "t410Probe", "ImgImg": "t410Probe.jpg", "Param3D": "14|27|0|3|0|-1|-1|-1||"}})"},
            {"Gallery/t410Probe.jpg", Jpeg(Pictures::kWidth, Pictures::kHeight)},
            {"Gallery/thumb/thumb_162.jpg", Jpeg(Pictures::kThumbWidth, Pictures::kThumbHeight)},
        };
    }
    // Puts the previous root back before the folder is deleted; later tests in the same process
    // would otherwise look for their resources in a folder that no longer exists.
    void TearDown() override {
        engine::Resources::Clear();
        engine::Resources::SetRoot(saved_);
        std::filesystem::remove_all(dir_);
    }
    // Writes files_ to disk, points the resources at the result and returns the problems found, an
    // empty list for a sound tree. It can be called repeatedly within one test, as each call
    // builds the tree anew.
    std::vector<std::string> Check() {
        // Starts from nothing, because an entry with empty text is simply not written. A copy left
        // from the previous call would make a removed file look present.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "lang");
        for (const auto& [name, text] : files_)
            if (!text.empty()) {
                std::filesystem::create_directories((dir_ / name).parent_path());
                // The stream is a temporary, closed at the end of the statement, so the file is
                // complete before the check reads it. Binary mode keeps the picture bytes
                // unchanged.
                std::ofstream(dir_ / name, std::ios::binary) << text;
            }
        // File names stay the same from call to call while their content changes, so this comes
        // before the root is set and the new tree is read.
        engine::Resources::Clear();
        engine::Resources::SetRoot(dir_);
        // The default expectations are meant for the shipped content. This tree has one row in
        // each table except the image table, where one picture needs two, a title and a
        // description.
        ContentExpectations small;
        small.mainKeys = small.categoryKeys = small.galleryKeys = small.messageKeys = 1;
        small.imageKeys = 2;
        return CheckContent(small);
    }
    // Path below the test's folder to the file's full content. Empty content stands for a file
    // that is absent, not for one of length zero.
    std::map<std::string, std::string> files_;
    std::filesystem::path saved_, dir_;
};

// The baseline for the fault cases: only because the unaltered tree gives no problem at all can a
// problem found below be put down to the change made there.
TEST_F(ContentCheckFixture, SoundTreePasses) {
    EXPECT_EQ(Check(), std::vector<std::string>{});
}

// Each case changes one file of the sound tree and expects one message. Limits are tried just past
// the edge where that is practical: 284 characters against a maximum of 283. Positions in JSON
// count from 1, so the stray comma in the category table is noticed at the brace in column 32,
// while records in Param3D count from 0, so the second one is "record 1".
TEST_F(ContentCheckFixture, FindsEachKindOfFault) {
    const struct {
        const char* file;
        // A std::string, since some replacements are JPEG data with zero bytes, which a C string
        // would cut off.
        std::string text; // replaces the file; empty removes it
        // A part of the expected message, enough to tell it from others. One change can cause
        // several messages: the additional English key is listed twice, once for the row German
        // lacks and once for the count of 2 instead of 1.
        const char* problem;
    } cases[] = {
        {"lang/main_en.json", R"({"progTitle": "x", "navHome": "Home"})",
         "lang/main_de.json: the key \"navHome\" is missing"},
        {"lang/main_en.json", R"({"progTitle": "x", "navHome": "Home"})",
         "lang/main_en.json: 2 keys, expected 1"},
        {"lang/message_de.json", "", "lang/message_de.json: missing"},
        {"lang/message_de.json", R"({"ok": "OK", "ok": "Gut"})",
         "lang/message_de.json: the key \"ok\" occurs more than once"},
        {"lang/category_de.json", R"({"001Prophylaxe": "Prophylaxe",})",
         "lang/category_de.json: line 1, column 32"},
        {"lang/image_de.json",
         R"({"t410Probe.Title": "Kurz", "t410Probe.Descr": ")" + std::string(70, 'd') + R"("})",
         "lang/image_de.json: \"t410Probe.Title\" has 4 characters, expected 6 to 60"},
        {"lang/image_en.json",
         R"({"t410Probe.Title": "Spacer", "t410Probe.Descr": ")" + std::string(284, 'e') + R"("})",
         "lang/image_en.json: \"t410Probe.Descr\" has 284 characters, expected 63 to 283"},
        {"lang/gallery_de.json", R"({"162Lueckenhalter": "Lücken\thalter"})",
         "\"162Lueckenhalter\" has a tab inside the name"},
        {"lang/gallery_de.json", R"({"162Lueckenhalter": "Lückenhalter\t\t\t\t\t\t\t\t\t\t\t"})",
         "ends in more than 10 tabs"},
        {"cat.json",
         R"({"01": {"Name": "001Prophylaxe", "Galleries": {"0162": {"Text": "162Lueckenhalter", "Img": "thumb_0162.jpg"}}}})",
         "cat.json: gallery \"0162\": a gallery key must be a decimal number without leading zeros"},
        {"cat.json",
         R"({"01": {"Name": "001Prophylaxe", "Galleries": {"162": {"Text": "162Lueckenhalter", "Img": "t.jpg"}}}})",
         "the thumbnail is \"t.jpg\", expected \"thumb_162.jpg\""},
        {"cat.json",
         R"({"01": {"Name": "009Parodontologie", "Galleries": {"162": {"Text": "162Lueckenhalter", "Img": "thumb_162.jpg"}}}})",
         "\"009Parodontologie\" is not in the category table"},
        {"cat.json", R"({"01": {"Name": "001Prophylaxe", "Galleries": {}}})",
         "no gallery uses \"162Lueckenhalter\""},
        {"cat.json",
         R"({"01": {"Name": "001Prophylaxe", "Galleries": {"162": {"Text": "162Lueckenhalter", "Img": "thumb_162.jpg"}, "5": {"Text": "005Blutungsindex", "Img": "thumb_5.jpg"}}}})",
         "img.json: the gallery \"5\" has no images"},
        {"img.json", R"({"410": {"Parent": "161", "Text": "t410Probe", "ImgImg": "t410Probe.jpg"}})",
         "img.json: image \"410\": the gallery \"161\" does not exist"},
        {"img.json", R"({"410": {"Parent": "16x", "Text": "t410Probe", "ImgImg": "t410Probe.jpg"}})",
         "gallery catalogue img.json, \"410\".Parent: Cannot unmarshal type long"},
        {"img.json", "", "gallery catalogue img.json is missing"},
        {"img.json", R"({"410": {"Parent": "162", "Text": "t411Probe", "ImgImg": "t.jpg"}})",
         "\"t411Probe\" has no title or description in the image table"},
        {"img.json",
         R"({"410": {"Parent": "162", "Text": "t410Probe", "ImgImg": "t.jpg", "Param3D": "14|27|0|3|0|-1|-1|-1||14|51|0|0|0|-1|-1|-1||"}})",
         "img.json: image \"410\": Param3D stops at record 1: "},
        {"img.json",
         R"({"410": {"Parent": "162", "Text": "t410Probe", "ImgImg": "t.jpg", "Param3D": "14|27|0|3|0|-1|-1|-1||9|2"}})",
         "img.json: image \"410\": Param3D: text after the last record separator is not executed"},
        {"Gallery/t410Probe.jpg", "", "img.json: image \"410\": Gallery/t410Probe.jpg is missing"},
        {"Gallery/t410Probe.jpg", "GIF89a but not really",
         "img.json: image \"410\": Gallery/t410Probe.jpg is not a picture we can decode"},
        {"Gallery/t410Probe.jpg", Jpeg(800, 600),
         "img.json: image \"410\": Gallery/t410Probe.jpg is 800x600, expected 1024x768"},
        {"Gallery/thumb/thumb_162.jpg", "",
         "cat.json: gallery \"162\": Gallery/thumb/thumb_162.jpg is missing"},
        {"Gallery/thumb/thumb_162.jpg", Jpeg(1024, 768),
         "cat.json: gallery \"162\": Gallery/thumb/thumb_162.jpg is 1024x768, expected 128x128"},
    };
    // A copy of the sound content, as the loop overwrites the fixture's own map.
    const auto sound = files_;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        // Restored for every case, so that changes do not pile up and each message comes from a
        // single altered file.
        files_ = sound;
        // The name must be one of the sound tree's; with any other, operator[] would add a new
        // file and leave the intended one as it was.
        files_[c.file] = c.text;
        const auto problems = Check();
        bool found = false;
        // One matching message is enough and others are allowed, because a single change can break
        // more than one rule.
        for (const auto& p : problems)
            found |= p.find(c.problem) != std::string::npos;
        // Prints the whole list on failure, which shows whether the message is absent or merely
        // worded differently.
        EXPECT_TRUE(found) << ::testing::PrintToString(problems);
    }
}

} // namespace
} // namespace sarnevo
