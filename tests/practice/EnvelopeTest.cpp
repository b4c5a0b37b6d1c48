// The envelope text, the opening of answers and the classification of answers, without a network.
#include "tests/practice/LinkFixture.h"
#include "tests/practice/Messages.h"

#include "practice/Base64.h"

#include <regex>

namespace sarnevo::test {
namespace {

// Exercises the steps of the link that need no network: building a sealed command, opening a
// sealed answer, and turning parsed answers into messages, patients or hand-over values. SetUp
// plays the relay by making its own EC key pair and letting the link derive a session key from the
// public half, so a test can open what the link wrote and seal what the link must read. The tests
// then pass hand-made HttpResponse and Json values straight to the reading methods. Results land
// in statics of ESConnect, TransferParams and Global, which outlive a test, so ForgetLink runs
// before and after each fixture test. Splitting and encoding of search text are checked without
// the fixture.
class EnvelopeTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseLanguage("de");
        ForgetLink();
        engine::SceneManager::CreateEmptyScene("practice-envelope");
        link = engine::GameObject::Create("PatSearch")->AddComponent<ESConnect>();
        RunFrames(1);
        // The private half stays in the fixture, so a test can work out the session key from the
        // relay's side instead of copying the link's result.
        relayKey = Crypto::GenerateOnCurve("brainpoolP256r1");
        // ForgetLink has just reset keyTemp, so this call has to fill it as well as return the
        // key. The envelope test later expects the public half of keyTemp inside the envelope.
        ESConnect::sessionKey = link->crypto.CalcSessionKey(
            Base64::Encode(Crypto::PublicKeyDer(relayKey.get())), ESConnect::keyTemp);
        // A fixed value, because the envelope must begin with it and the pattern in the first test
        // spells it out.
        ESConnect::kalteroUid = "5d1e0c7a-3b42";
    }
    void TearDown() override {
        ForgetLink();
        engine::SceneManager::UnloadAll();
    }
    // An answer as the practice server seals it.
    std::string Seal(const std::string& text) {
        // The result is bare Base64. A test adds the surrounding quotes itself when it wants them.
        return Base64::Encode(link->crypto.EncryptWithAES(text, ESConnect::sessionKey));
    }
    // The status is fixed at 200, so the body alone decides how an answer is classified.
    static HttpResponse Body(std::string b) {
        HttpResponse r;
        r.status = 200;
        r.body = std::move(b);
        return r;
    }

    ESConnect* link = nullptr;
    PKeyPtr relayKey;
};

TEST_F(EnvelopeTest, EnvelopeIsWrittenExactlyAndOpensOnTheRelaySide) {
    const Bytes env = link->GetEncrpytedJSONCommand("searchpat?sessionId=42&patname=M%C3%BCller");
    const std::string text(env.begin(), env.end());
    // The raw string needs the delimiter "re" because the pattern itself contains a closing
    // bracket followed by a quote, which would end a plain raw string. Group 1 captures the key
    // element and group 2 the sealed body.
    static const std::regex shape(
        R"re(^\[ "5d1e0c7a-3b42", "REMOTE_COMMAND", "([A-Za-z0-9+/=]+)", "X\.509", "([A-Za-z0-9+/=]+)", 15000\]$)re");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(text, m, shape)) << text;
    EXPECT_EQ(m[1].str(), Base64::Encode(Crypto::PublicKeyDer(ESConnect::keyTemp.get())));
    // The relay side: its private key and the ephemeral key give the session key that opens the body.
    const auto spki = Base64::Decode(m[1].str());
    PKeyPtr ephemeral = Crypto::ParsePublicKeyDer(*spki);
    ASSERT_TRUE(ephemeral);
    // Key agreement gives the same secret from either side: relay private key with ephemeral
    // public key here, ephemeral private key with relay public key in the link. Hashing it with
    // SHA-256 must therefore reproduce the link's session key, or the body below does not open.
    const SecureBytes key = Crypto::Sha256(Crypto::Agree(relayKey.get(), ephemeral.get()));
    const auto body = Base64::Decode(m[2].str());
    ASSERT_TRUE(body);
    // The percent signs come back as they went in, so building the envelope neither decodes nor
    // encodes the command a second time.
    EXPECT_EQ(Crypto::DecryptBody(*body, key), "searchpat?sessionId=42&patname=M%C3%BCller");

    // Same command again: new IV and cipher text, same key element.
    const Bytes again = link->GetEncrpytedJSONCommand("searchpat?sessionId=42&patname=M%C3%BCller");
    const std::string againText(again.begin(), again.end());
    std::smatch m2;
    ASSERT_TRUE(std::regex_match(againText, m2, shape));
    EXPECT_EQ(m2[1].str(), m[1].str());
    EXPECT_NE(m2[2].str(), m[2].str());
}

TEST_F(EnvelopeTest, StringsWeWriteStayJson) {
    // Quote, backslash and newline each need escaping in JSON. Pasted in raw, the quote would end
    // the first element after "a".
    ESConnect::kalteroUid = "a\"b\\c\n";
    const Bytes env = link->GetEncrpytedJSONCommand("x");
    const Json parsed = Json::parse(std::string(env.begin(), env.end()));
    ASSERT_TRUE(parsed.is_array());
    ASSERT_EQ(parsed.size(), 6u);
    EXPECT_EQ(parsed[0], "a\"b\\c\n");
    EXPECT_EQ(parsed[5], 15000);

    EXPECT_EQ(ESConnect::ParticipantBody("920001"), "[\"920001\"]");
    // Without escaping, the text would be ["9"]"], an array that closes early and has characters
    // left over, which the parser rejects.
    EXPECT_EQ(Json::parse(ESConnect::ParticipantBody("9\"]")), Json::array({"9\"]"}));
}

TEST_F(EnvelopeTest, WithoutASessionKeyNoEnvelopeIsBuilt) {
    // An empty session key makes the builder return empty bytes instead of sealing with an
    // unusable key.
    ESConnect::sessionKey.clear();
    EXPECT_TRUE(link->GetEncrpytedJSONCommand("startsession?vxnumber=1").empty());
    // No frame runs between this call and the checks, so StartSession must notice the empty
    // envelope and leave the busy flag clear before it returns.
    link->StartSession("920001");
    EXPECT_FALSE(ESConnect::bAlreadyCallingEService);
    EXPECT_TRUE(ESConnect::bErrorsOccurred);
    EXPECT_EQ(ESConnect::errMsg, Text("unknownError", "de"));
}

TEST_F(EnvelopeTest, AnswersOpenWithOrWithoutQuotes) {
    const std::string sealed = Seal("{\"sessionid\":\"s1\",\"error\":0}");
    // Three shapes of the same sealed text: one pair of quotes, none, and two pairs with a line
    // end behind them. Quotes and line end have to go before the Base64 is decoded.
    for (const std::string& body : {"\"" + sealed + "\"", sealed, "\"\"" + sealed + "\"\"\n"}) {
        const auto answer = link->DecryptResponse(Body(body));
        ASSERT_TRUE(answer) << body;
        EXPECT_EQ((*answer)["sessionid"], "s1");
    }
}

TEST_F(EnvelopeTest, RelayErrorObjectIsClassifiedNotDecrypted) {
    // A relay error arrives as a plain JSON object where sealed text is expected. DecryptResponse
    // returns none but sets the specific message itself, rather than the general one for text that
    // cannot be opened.
    const auto answer = link->DecryptResponse(
        Body(R"({"error":{"type":"com.kaltero.vesmira.security.exceptions.ParticipantNotFoundException"}})"));
    EXPECT_FALSE(answer);
    EXPECT_EQ(ESConnect::errMsg, Text("qorvelas_VXNumberUnknown", "de"));
    EXPECT_TRUE(ESConnect::bErrorsOccurred);
}

TEST_F(EnvelopeTest, AnswersThatDoNotOpenGiveNoneAndAMessage) {
    // Each body fails at a different point: nothing there, no Base64, JSON that is an array, and
    // good Base64 that decodes to only 6 bytes, less than one 16-byte AES block.
    const char* bodies[] = {"", "\"not base64\"", "[1,2]", "\"AAAAAAAA\""};
    for (const char* b : bodies) {
        // Cleared for each body, so a message left by the previous one cannot satisfy the checks.
        ESConnect::errMsg.clear();
        ESConnect::bErrorsOccurred = false;
        EXPECT_FALSE(link->DecryptResponse(Body(b))) << b;
        EXPECT_TRUE(ESConnect::bErrorsOccurred) << b;
        EXPECT_EQ(ESConnect::errMsg, Text("unknownError", "de"));
    }
    // Opens, but is no JSON object.
    EXPECT_FALSE(link->DecryptResponse(Body(Seal("[\"x\"]"))));
    // Decryption succeeds here and parsing fails. The parse error must end as none, since an
    // exception leaving DecryptResponse would fail the test.
    EXPECT_FALSE(link->DecryptResponse(Body(Seal("{\"unterminated"))));
}

TEST_F(EnvelopeTest, HandleErrorsRules) {
    struct Case {
        const char* answer;
        const char* key; // nullptr: no message
        bool endsSession;
    };
    // A missing error member and the number 0 both count as success. Code 2 gives a message but
    // keeps the login, code 4 ends it. The string "4" is not taken for the number 4 and falls to
    // the general message. The push exception means "timeOut" only when its message names the
    // timeout.
    const Case cases[] = {
        {R"({"result":[]})", nullptr, false},
        {R"({"error":0})", nullptr, false},
        {R"({"error":2})", "qorvelas_QueryEmpty", false},
        {R"({"error":4})", "qorvelas_LoginWrong", true},
        {R"({"error":7})", "unknownError", true},
        {R"({"error":"4"})", "unknownError", true},
        {R"({"error":{"type":"com.halvardo.quenor.information.contract.PushNotificationException","message":"java.util.concurrent.TimeoutException"}})",
         "timeOut", true},
        {R"({"error":{"type":"com.halvardo.quenor.information.contract.PushNotificationException"}})",
         "unknownError", true},
    };
    for (const char* lang : {"de", "en"}) {
        UseLanguage(lang);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(lang) + " " + c.answer);
            // Each row starts logged in and without an error, so both kinds of row prove
            // something: those that must end the session and those that must leave it alone.
            ESConnect::sessionID = "s1";
            ESConnect::bLoginOK = true;
            ESConnect::bErrorsOccurred = false;
            const std::string msg = ESConnect::HandleErrors(Json::parse(c.answer), "test");
            EXPECT_EQ(msg, c.key ? Text(c.key, lang) : "");
            EXPECT_EQ(ESConnect::bErrorsOccurred, c.key != nullptr);
            EXPECT_EQ(ESConnect::bLoginOK, !c.endsSession);
            EXPECT_EQ(ESConnect::sessionID.empty(), c.endsSession);
        }
    }
    // A relay message is shown as it comes.
    EXPECT_EQ(ESConnect::HandleErrors(Json::parse(R"({"error":{"message":"Wartung bis 14 Uhr"}})"), "t"),
              "Wartung bis 14 Uhr");
    // No answer at all: the link starts over.
    ESConnect::kalteroUid = "u";
    EXPECT_EQ(ESConnect::HandleErrors(std::nullopt, "Readgetloginresponse"), Text("timeOut", "en"));
    EXPECT_TRUE(ESConnect::kalteroUid.empty());
    EXPECT_TRUE(ESConnect::bErrorsOccurred);
}

TEST_F(EnvelopeTest, SearchResultsAreAppendedTrimmedAndOnlyWhenTheWholePageReads) {
    // An entry from an earlier page. The new one must come after it, not replace it.
    ESConnect::patients.emplace_back("Alt", "A", "1", "1");
    link->ReadPatientSearchResults(Json::parse(
        R"({"error":0,"result":[{"patname":" Müller ","patvorname":"\tHans","gebdatum":"01.02.1960 ","patnr":" 123"}]})"));
    ASSERT_EQ(ESConnect::patients.size(), 2u);
    const PatData& p = ESConnect::patients[1];
    EXPECT_EQ(p.lastName, "Müller");
    EXPECT_EQ(p.firstName, "Hans");
    EXPECT_EQ(p.gebDat, "01.02.1960");
    EXPECT_EQ(p.id, "123");
    link->ReadPatientSearchResults(Json::parse(R"({"result":[]})"));
    // An empty result list is no error: it adds nothing and sets no message, unlike error code 2.
    EXPECT_EQ(ESConnect::patients.size(), 2u);
    EXPECT_EQ(ESConnect::errMsg, "");
    // The first record is complete and the second lacks fields. Appending row by row would leave
    // three patients behind, so the page has to be read in full before the list changes.
    EXPECT_THROW(
        link->ReadPatientSearchResults(Json::parse(
            R"({"result":[{"patname":"A","patvorname":"B","gebdatum":"C","patnr":"1"},{"patname":"D"}]})")),
        std::exception);
    EXPECT_EQ(ESConnect::patients.size(), 2u);
}

TEST_F(EnvelopeTest, FindingsAnswerFillsTheHandOver) {
    // The number in the window title comes from here, as the answer carries no patient number.
    link->currPatId = 123;
    link->ReadPatientBefund(Json::parse(
        R"({"sex":"M","data1":"14|11|111|4|9|-1|-1|-1||","data2":"","data3":"9|1||","patvorname":"Hans","patname":"Müller","gebdatum":"01.02.1960"})"));
    // Each data string is kept character for character behind the same prefix. The empty data2
    // leaves the prefix alone, so param2 is not empty even then.
    EXPECT_EQ(TransferParams::param1, "6|1||14|11|111|4|9|-1|-1|-1||");
    EXPECT_EQ(TransferParams::param2, "6|1||");
    EXPECT_EQ(TransferParams::param3, "6|1||9|1||");
    EXPECT_EQ(TransferParams::paramWindowTitle, "Hans Müller, *01.02.1960, #123");
    EXPECT_TRUE(TransferParams::bPatMode);
    EXPECT_TRUE(Global::b3dMode);
}

TEST(SearchText, SplitsIntoSurnameAndFirstName) {
    struct Case {
        const char* text;
        const char* surname;
        const char* first;
    };
    // With a comma, the first part is the surname and the last part the first name, so "a, b , c "
    // gives "a" and "c". Without one, the last word is the surname and the first word the first
    // name, and "Peter" is dropped. "Hans " ends in an empty last part, hence the empty surname.
    const Case cases[] = {
        {"Müller, Hans", "Müller", "Hans"},
        {"Hans Müller", "Müller", "Hans"},
        {"Hans Peter Müller", "Müller", "Hans"},
        {"Müller,", "Müller", ""},
        {" Müller", "Müller", ""},
        {"Müller", "Müller", ""},
        {"Hans  Müller", "Müller", "Hans"},
        {"Hans ", "", "Hans"},
        {"a, b , c ", "a", "c"},
    };
    for (const Case& c : cases) {
        const auto n = ESConnect::SplitSearchText(c.text);
        EXPECT_EQ(n.surname, c.surname) << c.text;
        EXPECT_EQ(n.firstName, c.first) << c.text;
    }
}

TEST(QueryValues, AreEncodedSoThatTheyCannotAddParameters) {
    EXPECT_EQ(QueryEncode("920001"), "920001");
    EXPECT_EQ(QueryEncode("dr.berger_1-x~"), "dr.berger_1-x~");
    // Unencoded, this value would end at the "&" and bring a user parameter of its own into the
    // command.
    EXPECT_EQ(QueryEncode("a&user=b c"), "a%26user%3Db%20c");
    // The umlaut is encoded as its two UTF-8 bytes, C3 and BC.
    EXPECT_EQ(QueryEncode("Müller"), "M%C3%BCller");
    // The form variant differs from the query one: a space becomes "+" instead of "%20".
    EXPECT_EQ(FormEncode("a b*"), "a+b*");
}

} // namespace
} // namespace sarnevo::test

namespace sarnevo::test {
namespace {

TEST_F(EnvelopeTest, ParticipantRecordsThatCannotBeUsedStoreNothing) {
    // SetUp stored a value here. It is removed so that an id wrongly taken from the answers below
    // would show.
    ESConnect::kalteroUid.clear();
    const SecureBytes keyBefore = ESConnect::sessionKey;
    // Without a public key: nothing stored, no message, the next pass asks again.
    ESConnect::bAlreadyCallingEService = true;
    link->ReadGetParticipant(Body(R"({"id":"5d1e"})"));
    EXPECT_TRUE(ESConnect::kalteroUid.empty());
    EXPECT_EQ(ESConnect::errMsg, "");
    EXPECT_FALSE(ESConnect::bAlreadyCallingEService);
    // A key that is no EC key: a message, and the old key material stays.
    ESConnect::bAlreadyCallingEService = true;
    // "AAAA" is good Base64 for three bytes, so decoding works and the failure comes from reading
    // the key. The id is present too, yet must not be stored without a usable key.
    link->ReadGetParticipant(Body(R"({"id":"5d1e","publicKey":"AAAA"})"));
    EXPECT_TRUE(ESConnect::kalteroUid.empty());
    EXPECT_EQ(ESConnect::errMsg, Text("unknownError", "de"));
    EXPECT_TRUE(ESConnect::bErrorsOccurred);
    EXPECT_FALSE(ESConnect::bAlreadyCallingEService);
    EXPECT_EQ(ESConnect::sessionKey, keyBefore);
}

} // namespace
} // namespace sarnevo::test
