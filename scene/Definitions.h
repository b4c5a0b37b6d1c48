// The tooth catalogue: tooth numbers and slots, the enumerations that findings and scene operations
// carry, and the object suffixes of every tooth object kind.
//
// A tooth number is two digits in FDI notation ("11" … "48"); the per-tooth tables are indexed by the
// slot 8 × (quadrant − 1) + (position − 1): 0–15 the upper jaw, 16–31 the lower jaw.
#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sarnevo {

// A scene operation that cannot go on (a tooth number without slot, a missing required object, …).
// It ends the execution of the findings string that called it.
class SceneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum ObjIndex : int {
    BOI_GesunderZahn = 0,
    BOI_FehlenderZahn = 1,
    BOI_Abrasion = 2,
    BOI_Praeparation = 3,
    BOI_Krone = 4,
    BOI_KroneMitKeramikschulter = 5,
    BOI_Bruecke = 6,
    BOI_AdhaesivBruecke = 7,
    BOI_KroneHemisektionMesial = 8,
    BOI_KroneHemisektionDistal = 9,
    BOI_BrueckeHemisektionMesial = 10,
    BOI_BrueckeHemisektionDistal = 11,
    BOI_ErsetzterZahn = 12,
    BOI_StabgeschiebeMesial = 13,
    BOI_StabgeschiebeDistal = 14,
    BOI_RSSGeschiebe = 15,
    BOI_GebogeneKlammerEinarmigMesial = 16,
    BOI_GebogeneKlammerEinarmigDistal = 17,
    BOI_GegosseneKlammerEinarmigMesial = 18,
    BOI_GegosseneKlammerEinarmigDistal = 19,
    BOI_GegosseneKlammerZweiarmigMesial = 20,
    BOI_GegosseneKlammerZweiarmigDistal = 21,
    BOI_Wurzelstiftkappe = 22,
    BOI_Stiftaufbau = 23,
    BOI_SchraubenimplantatEinzeitigKurz = 24,
    BOI_SchraubenimplantatEinzeitigMittel = 25,
    BOI_SchraubenimplantatEinzeitigLang = 26,
    BOI_SchraubenimplantatZweizeitigKurz = 27,
    BOI_SchraubenimplantatZweizeitigMittel = 28,
    BOI_SchraubenimplantatZweizeitigLang = 29,
    BOI_ZylinderimplantatEinzeitigKurz = 30,
    BOI_ZylinderimplantatEinzeitigMittel = 31,
    BOI_ZylinderimplantatEinzeitigLang = 32,
    BOI_ZylinderimplantatZweizeitigKurz = 33,
    BOI_ZylinderimplantatZweizeitigMittel = 34,
    BOI_ZylinderimplantatZweizeitigLang = 35,
    BOI_PfostenKronenaufbau = 36,
    BOI_PfostenStegaufbau = 37,
    BOI_PfostenKugelkopfAttachment = 38,
    BOI_BracketAussen = 39,
    BOI_BracketInnen = 40,
    BOI_DoppelbracketAussen = 41,
    BOI_DoppelbracketInnen = 42,
    BOI_BandAussen = 43,
    BOI_BandInnen = 44,
    BOI_BandAussenDistal = 45,
    BOI_BandInnenDistal = 46,
    BOI_NumberOfEntries = 47,
};

enum MaterialIndex : int {
    BMI_Zahn = 0,
    BMI_Plaque = 1,
    BMI_Zahnstein = 2,
    BMI_Karioes = 3,
    BMI_Zerstoert = 4,
    BMI_Defekt = 5,
    BMI_Fissurenversiegelung = 6,
    BMI_Schmelzriss = 7,
    BMI_Praepariert = 8,
    BMI_Gold = 9,
    BMI_NEM = 10,
    BMI_Titan = 11,
    BMI_Amalgam = 12,
    BMI_Keramik = 13,
    BMI_Keramik_VestVerbl_Gold = 14,
    BMI_Keramik_VestVerbl_NEM = 15,
    BMI_Keramik_VollVerbl_Gold = 16,
    BMI_Keramik_VollVerbl_NEM = 17,
    BMI_Kunststoff = 18,
    BMI_Kunststoff_VestVerbl_Gold = 19,
    BMI_Kunststoff_VestVerbl_NEM = 20,
    BMI_KunststoffKlar = 21,
    BMI_Komposit = 22,
    BMI_Glasionomer = 23,
    BMI_Kompomer = 24,
    BMI_Gold_Schraffiert = 25,
    BMI_NEM_Schraffiert = 26,
    BMI_Amalgam_Schraffiert = 27,
    BMI_Keramik_Schraffiert = 28,
    BMI_Kunststoff_Schraffiert = 29,
    BMI_Komposit_Schraffiert = 30,
    BMI_Glasionomer_Schraffiert = 31,
    BMI_Falschfarben = 32,
    BMI_Keramik_VestVerbl_Gold_Schraffiert = 33,
    BMI_Keramik_VestVerbl_NEM_Schraffiert = 34,
    BMI_Keramik_VollVerbl_Gold_Schraffiert = 35,
    BMI_Keramik_VollVerbl_NEM_Schraffiert = 36,
    BMI_Kunststoff_VestVerbl_Gold_Schraffiert = 37,
    BMI_Kunststoff_VestVerbl_NEM_Schraffiert = 38,
    BMI_Modelguss_Kunststoff = 39,
};

enum FarbIndex : int {
    BFI_Standard = 0,
    BFI_Schwarz = 1,
    BFI_Dunkelgrau = 2,
    BFI_Grau = 3,
    BFI_Grellweiss = 4,
    BFI_Rot = 5,
    BFI_Gelb = 6,
    BFI_Gruen = 7,
    BFI_Blau = 8,
    BFI_Lila = 9,
    BFI_Braun = 10,
    BFI_Orange = 11,
    BFI_Tuerkis = 12,
    BFI_LichtBlau = 13,
    BFI_LichtGelb = 14,
    BFI_LichtGruen = 15,
    BFI_LichtRot = 16,
    BFI_Schraffiert = 17,
};

// Side of a tooth: the character codes of lower-case letters.
enum Position : int {
    BP_Vorne = 'v',  // 118 front
    BP_Hinten = 'h', // 104 back
    BP_Innen = 'i',  // 105 inner side
    BP_Aussen = 'a', // 97 outer side
    BP_Oben = 'o',   // 111 top (biting surface)
    BP_Unten = 'u',  // 117 bottom
    BP_Fehler = 'f', // 102 error / none
};

enum ConnectArt : int {
    BCA_AdhaesiveBruecke = 0,
    BCA_MarylandBruecke = 1,
    BCA_Verblockung = 2,
    BCA_Modellguss = 3,
    BCA_Steg = 4,
};

enum ProthesenArt : int { BPA_TotalProthese = 0, BPA_Schiene = 1 };

enum RootAktion : int {
    BRA_Standard = 0,
    BRA_WurzelfuellungIntakt = 1,
    BRA_WurzelfuellungUnvollstaendig = 2,
    BRA_WurzelspitzeReseziert = 3,
    BRA_Wurzelrest = 4,
    BRA_Herd = 5,
};

enum DyeGumsAktion : int { BDA_Standard = 0, BDA_Mundkrankheit = 1, BDA_Mundkrankheit_Symbolisch = 2 };

enum Mode : int { BM_SolidHead = 0, BM_TransparentHead = 1, BM_InvisibleHead = 2, BM_180Denture = 3 };

enum Gender : int { BG_Male = 0, BG_Female = 1 };

enum Gums : int { BG_BothGums = 0, BG_UpperGum = 1, BG_LowerGum = 2 };

enum Denture : int { BD_AllTeeth = 0, BD_UpperTeeth = 1, BD_LowerTeeth = 2 };

class Definitions {
public:
    // Object suffix of each ObjIndex kind (entry i belongs to value i); kinds 4 and 6 share "_Crown".
    static const std::array<std::string, BOI_NumberOfEntries> ObjString;
    // Throws SceneError for a value outside 0–46.
    static const std::string& GetObjNameByObjIndex(int iObjIndex);
};

// Tooth number of a slot: 0 -> "11", 7 -> "18", 8 -> "21", 31 -> "48".
std::string GetFDIForIndex(int iIndex);

// Slot of a tooth number: "11" -> 0, "48" -> 31. Numbers of quadrants other than 1–4 yield a value
// outside 0–31 ("51" -> −8), which callers must not use as a slot (see RequireSlot). Texts that are
// not exactly two decimal digits have no slot at all and throw SceneError.
int GetIndexForFDI(std::string_view sFDI);

// The slot of a tooth number, or SceneError when the number has none of the 32 slots.
int RequireSlot(std::string_view sFDI);

// Positions 6, 7 and 8 (the molars).
bool IsBackTooth(int iIndex);

// The values that scene operations accept, shared by the operations and the findings check so that
// the two never disagree.
// An object kind with an object suffix: 0–46.
bool IsObjIndex(int iObjIndex);
// The surface-table side (0 front, 1 back, 2 inner, 3 outer, 4 top) of a Position letter v, h, i, a, o;
// any other value is taken as a side code as it stands.
int SideCode(int iPos);
// A side code with a surface: 0–4.
bool IsSideCode(int iSide);

// True for the 32 tooth numbers "11"–"18", "21"–"28", "31"–"38", "41"–"48".
bool IsToothNumber(std::string_view sFDI);

} // namespace sarnevo
