// The link's message texts as the user must read them, per language.
#pragma once

#include <map>
#include <string>

namespace sarnevo::test {

// Holds the wording a test expects for each message the link can report, in German and English.
// LinkMessages() keeps one pair per message key, and Text() looks up a key and picks the language.
// The members point at string literals, so a copied pair stays valid for the whole run.
struct MessageText {
    const char* de;
    const char* en;
};

// The table is built on the first call and shared by every later one. Because the function is
// inline, all test sources that include this header see the same map.
inline const std::map<std::string, MessageText>& LinkMessages() {
    static const std::map<std::string, MessageText> m = {
        {"qorvelas_InputMissing", {"Es wurde keine Eingabe gemacht.", "There was no entry made."}},
        {"qorvelas_QueryEmpty",
         {"Es wurden keine passenden Ergebnisse gefunden. Bitte überprüfen Sie Ihre Eingabe im Feld \"Name "
          "oder Nummer\".",
          "No suitable matches were found."}},
        {"qorvelas_VXNumberUnknown",
         {"Unbekannte Kaltero Vesmira Nr. Bitte überprüfen Sie Ihre Angaben im Reiter \"Einstellungen\".",
          "Unknown Kaltero Vesmira ID"}},
        {"qorvelas_LoginWrong", {"Die Anmeldedaten sind nicht korrekt.", "The login data is incorrect."}},
        {"qorvelas_SessionsIDUnknown",
         {"Ungültige Sitzungsnummer. Bitte versuchen Sie es erneut.",
          "Invalid session ID. Please try it again."}},
        {"qorvelas_SessionIDTimeout",
         {"Die Sitzung ist abgelaufen. Bitte melden Sie sich erneut an.",
          "The session has expired. Please login again."}},
        {"timeOut",
         {"Der Praxisserver konnte nicht erreicht werden.\n\nBitte überprüfen / korrigieren Sie dazu die "
          "folgenden "
          "Einstellungen:\n\n1. Ist der App-Service gestartet?\n2. Ist der Kaltero VESMIRA Client "
          "gestartet?\n3. Ist in "
          "der App unter \"Einstellungen\" die korrekte Kaltero Vesmira Nr. eingetragen?\n4. Liegt eine "
          "gültige "
          "Qorvel-Lizenz vor?\n\nStarten Sie im Anschluss bitte erneut die Suche.",
          "Could not establish connection to the Qorvel server. Please check if the service is running."}},
        {"sslCheckFailed",
         {"Vorsicht: Das Zertifikat der verschlüsselten SSL-Verbindung konnte nicht verifiziert werden. Es "
          "wird "
          "empfohlen, dieser Internetverbindung nicht zu vertrauen.",
          "Warning: The SSL certificate could not be verified. It is recommended to not trust this internet "
          "connection."}},
        {"unknownError", {"unbekannter Fehler", "Unknown error"}},
    };
    return m;
}

// at() throws std::out_of_range for a key not in the table, so a mistyped key fails the test
// instead of comparing against an empty text. The language must be exactly "de" to get German; any
// other value, such as "DE" or an empty string, gives English.
inline std::string Text(const std::string& key, const std::string& lang) {
    const auto& t = LinkMessages().at(key);
    return lang == "de" ? t.de : t.en;
}

} // namespace sarnevo::test
