// A page reaches the relay through its own server's gateway: which path an exchange takes (the host
// rewrite included), and what the gateway's and the browser's outcomes become for the link and its
// messages. The browser transport itself runs in the page (the web check drives it there).
#include "practice/RelayGateway.h"
#include "tests/practice/LinkFixture.h"

namespace sarnevo::test {
namespace {

class RelayGatewayTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        Global::SetRelayHost("production", "relay.example.test");
        Global::SetRelayHost("development", "dev.example.test:8443");
        Global::SetRelayHost("demo", "Demo.Example.test");
        Global::SetRelayHost("test", "test.example.test");
    }
};

TEST_F(RelayGatewayTest, AnExchangeTakesThePathOfTheInstallationTheRelayNumberChooses) {
    struct Case {
        const char* number;
        const char* url;
        const char* path; // nullptr: refused
    };
    const Case cases[] = {
        {"920001", "https://demo.example.test/Security/ParticipantService/getParticipant",
         "relay/demo/Security/ParticipantService/getParticipant"},
        // The host rewrite: a URL naming another relay host goes to the chosen installation.
        {"920001", "https://test.example.test/Messaging/DirectConnectionService/sendRequest",
         "relay/demo/Messaging/DirectConnectionService/sendRequest"},
        {"123456", "https://DEMO.example.test:443/auth/form?token=ab12#x",
         "relay/production/auth/form?token=ab12"},
        {"910001", "https://relay.example.test/a", "relay/development/a"},
        // Two characters choose nothing: each host goes to its own installation.
        {"92", "https://dev.example.test:8443/a?b=c", "relay/development/a?b=c"},
        {"92", "https://test.example.test", "relay/test/"},
        {"920001", "https://dev.example.test/a", nullptr}, // the development relay is on port 8443
        {"920001", "https://elsewhere.test/a", nullptr},   // no relay installation
        {"920001", "http://demo.example.test/a", nullptr}, // not https
        {"920001", "https://demo.example.test@evil.test/a", nullptr},
        {"920001", "https:///a", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.number) + " " + c.url);
        Global::SetKalteroVesmiraID(c.number);
        std::string why;
        const auto path = gateway::PathFor(ESConnect::MakeRequest(c.url, "", false), &why);
        if (c.path) {
            ASSERT_TRUE(path.has_value()) << why;
            EXPECT_EQ(*path, c.path);
        } else {
            EXPECT_FALSE(path.has_value()) << *path;
            EXPECT_FALSE(why.empty());
        }
    }
}

TEST(RelayGateway, OnlyPlainInstallationNamesBecomePaths) {
    HttpRequest req;
    req.url = "https://relay.example.test/a";
    req.relayRoutes = {{"relay.example.test:443", "../admin"}};
    EXPECT_FALSE(gateway::PathFor(req).has_value());
    req.relayRoutes = {{"relay.example.test:443", "demo"}};
    EXPECT_EQ(gateway::PathFor(req).value_or(""), "relay/demo/a");
}

TEST(RelayGateway, ResponseHeadersAreReadAsTheBrowserGivesThem) {
    HttpResponse r;
    gateway::ParseHeaderBlock("content-type: application/json\r\nkaltero-auth-required: "
                              "https://relay.example.test/auth/form?token=1\r\nbroken line\r\n: empty\r\n"
                              "set-cookie:  a=1 \r\n",
                              r);
    ASSERT_EQ(r.headers.size(), 3u);
    EXPECT_EQ(r.GetHeader("Kaltero-Auth-Required"), "https://relay.example.test/auth/form?token=1");
    EXPECT_EQ(r.GetHeader("Content-Type"), "application/json");
    EXPECT_EQ(r.GetHeader("Set-Cookie"), "a=1");
}

TEST_F(RelayGatewayTest, TheGatewaysAndTheBrowsersOutcomesBecomeTheLinksMessages) {
    struct Case {
        int status;
        const char* header; // the gateway's failure header, nullptr: none
        double elapsedMs;
        bool response;
        const char* cause;
        std::optional<SSLCheckState> verdict;
        const char* causeLineKey; // nullptr: no cause line
    };
    const Case cases[] = {
        {200, nullptr, 40, true, "", SSLCheckState::OK, nullptr},
        // The status is the reader's business, as it is natively.
        {500, nullptr, 40, true, "", SSLCheckState::OK, nullptr},
        {502, "certificate", 40, false, "certificate rejected", SSLCheckState::NOT_OK, nullptr},
        {502, "unreachable", 40, false, "could not connect", std::nullopt, "netRefused"},
        {502, "dropped", 40, false, "connection lost", SSLCheckState::OK, "netDropped"},
        {504, "timeout 25", 25000, false, "timed out", SSLCheckState::OK, "netTimeout"},
        {403, "refused", 5, false, "gateway refused", std::nullopt, "netFailed"},
        {0, nullptr, 12, false, "could not connect", std::nullopt, "netRefused"},
        {0, nullptr, 30000, false, "timed out", std::nullopt, "netTimeout"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + (c.header ? c.header : "-"));
        HttpResponse got;
        got.body = "{\"id\":\"x\"}";
        if (c.header) got.headers.emplace_back("relay-gateway-error", c.header);
        const gateway::Outcome o = gateway::Finish(c.status, got, c.elapsedMs, 30000);
        ASSERT_EQ(o.response.has_value(), c.response);
        EXPECT_EQ(o.verdict, c.verdict);
        if (c.response) {
            EXPECT_EQ(o.response->status, c.status);
            EXPECT_EQ(o.response->body, got.body);
            continue;
        }
        EXPECT_EQ(o.error.cause, c.cause);
        const std::string line = ESConnect::CauseLine(o.error);
        if (!c.causeLineKey) {
            EXPECT_EQ(line, "");
            continue;
        }
        std::string expected = Global::GetLMStr(c.causeLineKey);
        if (const size_t at = expected.find("{0}"); at != std::string::npos)
            expected.replace(at, 3, c.status == 0 ? "30" : "25");
        EXPECT_EQ(line, expected);
    }
}

} // namespace
} // namespace sarnevo::test
