/*
 * Checks the API client from its query building up to its error reports, mostly by real requests
 * to a loopback HTTPS server. In the fixture's tests, Respond sets the server's next answer, a
 * call through Api or Exceptions gives a pending answer, and Wait or FailureOf brings it to its
 * end. Requests then tells what reached the server, which separates a call refused before sending
 * from one that failed on the way. The token is static state shared by the calls, so tests clear
 * it or hold it in a scope. The settings written by WriteSettings choose the host and the
 * certificate authority.
 */
#include <gtest/gtest.h>

#include "api/api.h"
#include "api/exceptions.h"
#include "engine/assets/yaml.h"
#include "framework/device/device.h"
#include "tests/api/api_fixture.h"

namespace Quoriel::Api::Testing {
namespace {

using ApiTest = ApiFixture;

// The five identity parameters (mode, token, platform, version, format) go behind the caller's
// own, and the token is sent even when it is empty. The query groups values by the place where
// their name first appeared: b=1, a=2, b=3 comes out as b=1&b=3&a=2.
TEST(ApiParameters, IdentityAfterTheCallersInOrderAndRepeatedKeysKeepEveryValue) {
    // The token is static, so one left by another test would show up in the query compared below.
    Api::token.clear();
    NameValueCollection parameters;
    parameters.Add("b", "1");
    parameters.Add("a", "2");
    parameters.Add("b", "3");
    NameValueCollection& same = Api::SetParameters(parameters);
    EXPECT_EQ(&same, &parameters) << "the caller's collection is returned";
    // A name the identity already used is neither replaced nor refused: its second value joins the
    // first, which gives mode=production&mode=again ahead of the token.
    parameters.Add("mode", "again");
    EXPECT_EQ(Api::QueryString(parameters),
              "?b=1&b=3&a=2&mode=production&mode=again&token=&platform=android&version=" +
                  Api::EscapeDataString(engine::Application::Version()) + "&format=json");
    EXPECT_EQ(Api::SetParameters(std::nullopt).Count(), 5u) << "none: a new collection";
}

// Letters, digits and the four marks - . _ ~ pass through. The rest is written byte by byte as %
// and two upper-case hex digits, so a space is %20 and not a plus, and a two-byte letter takes six
// characters.
TEST(ApiParameters, PercentEncodingLeavesOnlyUnreservedCharacters) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain-._~09AZaz", "plain-._~09AZaz"},
        {"a b", "a%20b"},
        {"&=?#/+%", "%26%3D%3F%23%2F%2B%25"},
        {"line\nbreak", "line%0Abreak"},
        {"\xC3\xA9t\xC3\xA9", "%C3%A9t%C3%A9"},  // UTF-8 bytes
        {"", ""},
    };
    for (const auto& [text, encoded] : cases) {
        EXPECT_EQ(Api::EscapeDataString(text), encoded) << text;
    }
}

// A Token object puts its text in force when made and gives back the one before it when its scope
// ends, so scopes nest. MaskToken hides the value of a parameter named exactly token: mytoken=2
// stays readable, and an empty token stays empty, which still shows that none was set.
TEST(ApiParameters, TokenScopeAndMaskedAddresses) {
    Api::token.clear();
    {
        Api::Token token("s3cret");
        EXPECT_EQ(Api::token, "s3cret");
        token.Dispose();
        EXPECT_EQ(Api::token, "s3cret") << "Dispose leaves the token in force";
        {
            Api::Token inner("inner");
            EXPECT_EQ(Api::token, "inner");
        }
        EXPECT_EQ(Api::token, "s3cret") << "an inner scope gives the outer token back";
    }
    // The outer scope has ended, so the empty token from before it is back.
    EXPECT_EQ(Api::token, "");
    EXPECT_EQ(Api::MaskToken("https://a.b/?x=1&token=s3cret&mytoken=2&token="),
              "https://a.b/?x=1&token=***&mytoken=2&token=");
    EXPECT_EQ(Api::MaskToken("https://a.b/?token=s3cret"), "https://a.b/?token=***");
}

// A time-out of 0 would mean none at all to the transport, and one too large for its
// milliseconds would wrap: both are refused as the settings are read.
TEST(ApiSettingsTest, ATimeOutThatWouldNotEndARequestIsRefused) {
    engine::ReadOptions strict;
    strict.source = "Settings/settings.api.yaml";
    strict.strict = true;
    // 0.0001 seconds is a tenth of a millisecond, less than one whole unit of the transport, so it
    // counts as too small although it is above zero. 100000 shows that the upper limit lies well
    // below absurd values such as 1e30.
    for (const char* timeout : {"0", "-1", "0.0001", "1e30", "100000"}) {
        SCOPED_TRACE(timeout);
        ApiSettings settings;
        try {
            engine::Yaml::ReadText(std::string("timeout: ") + timeout, settings, strict);
            // ADD_FAILURE records the failure and goes on, so one accepted value does not hide the
            // result of the others.
            ADD_FAILURE() << "accepted";
        } catch (const engine::DataError& error) {
            // rfind with position 0 looks at the start alone, so this is a "starts with" check.
            // The limits named after "from" are left open.
            EXPECT_EQ(
                std::string(error.what())
                    .rfind("Settings/settings.api.yaml: field 'timeout': expected a number from ",
                           0),
                0u)
                << error.what();
        }
        // A refused value must not be stored: the field keeps its default of 10 seconds.
        EXPECT_EQ(settings.timeout, 10.0f);
    }
    ApiSettings settings;
    engine::Yaml::ReadText("timeout: 2.5", settings, strict);
    EXPECT_EQ(settings.timeout, 2.5f);
}

// The status does not decide: a 500 whose error field is null is a success, and the body comes
// back unchanged. The query also shows repeated names grouped (a=1&a=3&b=2) and the token's space
// encoded.
TEST_F(ApiTest, SuccessReturnsTheBodyWhateverTheStatus) {
    Api::Token token("tok en");
    NameValueCollection parameters;
    parameters.Add("a", "1");
    parameters.Add("b", "2");
    parameters.Add("a", "3");
    // The answer is set before the call, since the server needs it by the time the request
    // arrives.
    Respond(500, "{\"id\": 5, \"error\": null}");
    auto answer = Api::Get("service", "items/list", parameters);
    Wait(answer);
    ASSERT_FALSE(answer.Failed());
    EXPECT_EQ(answer.Get(), "{\"id\": 5, \"error\": null}");
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].method, "GET");
    EXPECT_EQ(Requests()[0].target, "/items/list?a=1&a=3&b=2&" + IdentitySuffix("tok%20en"));
}

// Three outcomes are told apart by the body. A record without an error is a success, an error
// record with a message gives RequestException with that message, and anything else gives
// ResponseException with the address and the body.
TEST_F(ApiTest, AnswersAreReadAsYaml) {
    struct Case {
        int status;
        std::string body;
        bool ok;
        std::string requestError;  // the API's message, or empty for an unreadable answer
    };
    // The same error body fails alike under 200 and 400, and an empty body counts as a success. An
    // error that is a plain text instead of a record with a message is treated as unreadable, so
    // that text is not passed off as the API's message.
    const Case cases[] = {
        {200, "{\"error\":{\"code\":3,\"message\":\"bad\"}}", false, "bad"},
        {400, "{\"error\":{\"code\":3,\"message\":\"bad\"}}", false, "bad"},
        {200, "error:\n  message: in YAML\n", false, "in YAML"},
        {200, "{\"result\": [1, 2], \"other\": {}}", true, ""},
        {204, "", true, ""},
        {200, "{\"unclosed\": [1, 2", false, ""},
        {502, "Bad Gateway", false, ""},  // a plain text is no record of the API's answers
        {200, "{\"error\": \"a text\"}", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        Respond(c.status, c.body);
        auto answer = Api::Patch("service", "x", std::nullopt);
        Wait(answer);
        if (c.ok) {
            ASSERT_FALSE(answer.Failed());
            EXPECT_EQ(answer.Get(), c.body);
        } else if (!c.requestError.empty()) {
            EXPECT_EQ(FailureOf<RequestException>(answer), c.requestError);
        } else {
            // The message shows the full address, identity parameters included, so a change to
            // either changes this text.
            const std::string uri =
                "https://service.localhost:" + std::to_string(port) + "/x?" + IdentitySuffix();
            EXPECT_EQ(FailureOf<ResponseException>(answer),
                      "API response cannot be processed.\nPlease review your request:\n"
                      "Requested path: " +
                          uri + "\nResponse content: " + c.body);
        }
    }
}

// The message keeps the first 2000 bytes of the body and names its full size, so a log line stays
// short while the reader still sees how much was left out.
TEST_F(ApiTest, AHugeAnswerThatDoesNotParseGivesABoundedMessageSayingTheCut) {
    const std::string head =
        "API response cannot be processed.\nPlease review your request:\nRequested path: "
        "https://service.localhost:" +
        std::to_string(port) + "/x?" + IdentitySuffix() + "\nResponse content: ";
    struct Case {
        size_t bytes;
        std::string note;
    };
    // Below the bound the whole body is read and only the message cuts it; past the bound the
    // body itself is cut, and an answer not read whole is not read at all.
    const Case cases[] = {
        {5000, " (cut at 2000 of 5000 bytes)"},
        {10u << 20, " (cut at 2000 of 10485760 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // The brace is never closed, which makes the body unreadable at each size. It counts as
        // one of the 2000 kept bytes, so 1999 letters follow it in the message.
        Respond(200, "{" + std::string(c.bytes - 1, 'x'));
        const std::string message =
            FailureOf<ResponseException>(Api::Get("service", "x", std::nullopt));
        EXPECT_EQ(message, head + "{" + std::string(1999, 'x') + c.note);
    }
    // Even an answer that would parse is refused once it outgrows the bound.
    const std::string parses = "{\"a\": \"" + std::string(2u << 20, 'y') + "\"}";
    // Nine bytes of JSON around 2097152 letters make 2097161. The bound on a body that is read
    // whole therefore lies between 5000 bytes and this size.
    Respond(200, parses);
    const std::string message =
        FailureOf<ResponseException>(Api::Get("service", "x", std::nullopt));
    EXPECT_EQ(message, head + parses.substr(0, 2000) + " (cut at 2000 of " +
                           std::to_string(parses.size()) + " bytes)");
}

// The length is checked on the client, so the caller learns the reason instead of getting a
// server's refusal. The address is cut in the message like a long body is.
TEST_F(ApiTest, AnAddressLongerThanAServerTakesFailsBeforeSendingAndSaysSo) {
    NameValueCollection parameters;
    parameters.Add("long", std::string(100000, 'a'));
    const std::string message = FailureOf<Exception>(Api::Get("service", "x", parameters));
    EXPECT_NE(message.find("is longer than the <b>8192</b> bytes a server takes"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find(" (cut at 2000 of "), std::string::npos);
    // 2000 bytes of address leave under 200 for the words around it, so the parameter's 100000
    // letters cannot flood the log.
    EXPECT_LT(message.size(), 2200u);
    EXPECT_TRUE(Requests().empty());
}

// A refused connection and a time-out both end as ResponseException, with the address to look into
// but with *** in place of the token.
TEST_F(ApiTest, TransportFailuresNameTheAddressWithTheTokenMasked) {
    Api::Token token("s3cret");
    // A refused connection: nothing listens on the port.
    WriteSettings("localhost:" + std::to_string(floss_test::UnusedLoopbackPort()),
                  certificates->AuthorityPath());
    std::string message = FailureOf<ResponseException>(Api::Put("service", "", std::nullopt));
    EXPECT_NE(message.find("\nRequested path: https://service.localhost:"), std::string::npos);
    EXPECT_NE(message.find("/?mode=production&token=***&platform"), std::string::npos);
    EXPECT_EQ(message.find("s3cret"), std::string::npos) << "the token never reaches the log";
    // The last 19 characters are the label and its line break: no answer came, so nothing follows
    // it.
    EXPECT_EQ(message.substr(message.size() - 19), "\nResponse content: ");

    // A time-out: the server holds the request past the client's limit.
    WriteSettings("localhost:" + std::to_string(port), certificates->AuthorityPath());
    Settings().timeout = 0.3f;
    Respond(200, "{}", true);
    message = FailureOf<ResponseException>(Api::Get("service", "slow", std::nullopt));
    EXPECT_NE(message.find("/slow?mode=production"), std::string::npos);
    // The earlier refused call went to another port, so this server has seen just the slow one.
    EXPECT_EQ(Requests().size(), 1u) << "the request arrived; the answer did not in time";
}

// The host name in the certificate is right, so the signing authority is the one thing left to
// refuse. Without this check a server with a self-made certificate could read the token from the
// query.
TEST_F(ApiTest, AnUntrustedCertificateIsRefused) {
    // Another authority, not in the bundle, signs a certificate for the right host name.
    floss_test::TestCertificates other(dir / "untrusted", {"service.localhost"});
    floss_test::LoopbackHttpsServer impostor(other);
    int reached = 0;
    // The pattern takes any path, so a GET that got through would be counted whatever its address.
    impostor.Server().Get("/.*", [&](const httplib::Request&, httplib::Response& response) {
        ++reached;
        response.set_content("{}", "application/json");
    });
    const int impostorPort = impostor.Start();
    WriteSettings("localhost:" + std::to_string(impostorPort), certificates->AuthorityPath());
    const std::string message =
        FailureOf<ResponseException>(Api::Get("service", "x", std::nullopt));
    EXPECT_NE(message.find("Requested path: https://service.localhost:"), std::string::npos);
    EXPECT_EQ(reached, 0) << "no request crosses a refused handshake";

    // The system's store does not trust the test authority either.
    WriteSettings("localhost:" + std::to_string(port), "");
    FailureOf<ResponseException>(Api::Get("service", "x", std::nullopt));
    EXPECT_TRUE(Requests().empty());
}

// The service name becomes the first part of the host, where a space or an angle bracket is not
// allowed. With no host in the settings there is nothing to join it to, and the message points to
// the settings instead.
TEST_F(ApiTest, AddressesThatDoNotParseFailBeforeSending) {
    for (const char* service : {"bad host", "a<b>"}) {
        SCOPED_TRACE(service);
        const std::string message = FailureOf<Exception>(Api::Get(service, "x", std::nullopt));
        EXPECT_NE(message.find("is not an absolute https address"), std::string::npos) << message;
    }
    WriteSettings("", certificates->AuthorityPath());
    EXPECT_NE(FailureOf<Exception>(Api::Get("service", "x", std::nullopt)).find("settings.api"),
              std::string::npos);
    EXPECT_TRUE(Requests().empty());
}

// Names and values are checked twice: as raw text in the request line, and again after the server
// has decoded them. A name holding & or = would otherwise split into several parameters.
TEST_F(ApiTest, ReservedCharactersInNamesAndValuesArriveIntact) {
    NameValueCollection parameters;
    // The literal %20 must arrive as those three characters, so its percent sign is itself encoded
    // and travels as %2520.
    const std::pair<std::string, std::string> pairs[] = {
        {"a&b=c", "d&e=f"},           {"q?#", "/path?x#y"}, {"plus+", "1+1 %20"},
        {"\xC3\xA9", "\xE2\x82\xAC"}, {"empty", ""},
    };
    for (const auto& [name, value] : pairs) {
        parameters.Add(name, value);
    }
    Respond(200, "{}");
    auto answer = Api::Get("service", "echo", parameters);
    Wait(answer);
    ASSERT_FALSE(answer.Failed());
    ASSERT_EQ(Requests().size(), 1u);
    const Seen request = Requests()[0];
    // The caller's pairs end where the identity parameters begin, and these start with mode.
    EXPECT_EQ(request.target.substr(0, request.target.find("&mode=")),
              "/echo?a%26b%3Dc=d%26e%3Df&q%3F%23=%2Fpath%3Fx%23y&plus%2B=1%2B1%20%2520&%C3%A9=%E2%"
              "82%AC&empty=");
    for (const auto& [name, value] : pairs) {
        // The count is asserted first because the next line dereferences what find returns.
        ASSERT_EQ(request.params.count(name), 1u) << name;
        EXPECT_EQ(request.params.find(name)->second, value) << name;
    }
    EXPECT_EQ(request.params.size(), 10u) << "five pairs and the five identity parameters";
}

// Create is a PUT to the root and Update a PATCH to /comment, each with its fields ahead of the
// identity parameters. Create reads the id from the answer, while Update hands the body back as it
// came.
TEST_F(ApiTest, CreateAndCommentSendTheirExactQueries) {
    Respond(200, "{\"id\": 42}");
    auto created = Exceptions::Create("Null & void: x=1", "at Frame()\nat Tick()");
    Wait(created);
    ASSERT_FALSE(created.Failed());
    EXPECT_EQ(created.Get().id, 42);

    Respond(200, "{\"status\": \"noted\"}");
    auto commented = Exceptions::Update(12, "seen twice, 100%");
    Wait(commented);
    ASSERT_FALSE(commented.Failed());
    EXPECT_EQ(commented.Get(), "{\"status\": \"noted\"}") << "the answer unchanged";

    const std::vector<Seen> requests = Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "PUT");
    EXPECT_EQ(requests[0].target,
              "/?build=57&condition=Null%20%26%20void%3A%20x%3D1&trace=at%20Frame%28%29%0Aat%"
              "20Tick%28%29&" +
                  IdentitySuffix());
    EXPECT_EQ(requests[1].method, "PATCH");
    EXPECT_EQ(requests[1].target,
              "/comment?id=12&comment=seen%20twice%2C%20100%25&" + IdentitySuffix());
}

// Each text has its own limit: 800 bytes for the condition, 1500 for the trace, 2000 for a
// comment. The limits leave room after encoding: 800 and 1500 bytes at three characters each make
// 2400 + 4500 = 6900, below the 8192 an address may have. Without the cut, a long report would
// fail before sending.
TEST_F(ApiTest, ALongReportReachesTheServerCutAndSayingTheCut) {
    struct Case {
        std::string unit;  // repeated to make the text
        std::string kept;  // what of the condition arrives before the note
        std::string note;
    };
    // Letters, and two-byte characters that encode as six bytes each.
    const Case cases[] = {
        {"x", std::string(800, 'x'), " (cut at 800 of 100000 bytes)"},
        {"\xC3\xA9",
         [] {
             // 400 letters of two bytes fill the 800 bytes exactly, so the cut falls between
             // letters.
             std::string s;
             for (int i = 0; i < 400; ++i)
                 s += "\xC3\xA9";
             return s;
         }(),
         " (cut at 800 of 100000 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        std::string text;
        while (text.size() < 100000) {
            text += c.unit;
        }
        // Requests adds up over the cases, so each case compares with the count before it.
        const size_t before = Requests().size();
        Respond(200, "{\"id\": 8}");
        auto created = Exceptions::Create(text, text);
        Wait(created);
        ASSERT_FALSE(created.Failed());
        EXPECT_EQ(created.Get().id, 8);
        ASSERT_EQ(Requests().size(), before + 1);
        const Seen request = Requests().back();
        EXPECT_EQ(request.params.find("condition")->second, c.kept + c.note);
        const std::string trace = request.params.find("trace")->second;
        EXPECT_EQ(trace.substr(trace.find(" (cut")), " (cut at 1500 of 100000 bytes)");
    }

    Respond(200, "{}");
    auto commented = Exceptions::Update(3, std::string(100000, 'c'));
    Wait(commented);
    ASSERT_FALSE(commented.Failed());
    EXPECT_EQ(Requests().back().params.find("comment")->second,
              std::string(2000, 'c') + " (cut at 2000 of 100000 bytes)");
}

// With no source set, the build number comes from the information stored by the build itself. Of
// its two numbers, the first (813) is sent.
TEST_F(ApiTest, CreateSendsTheBuildIdTheBuildWrote) {
    Exceptions::SetBuildIdSource(nullptr);
    Build::SetInfo(Build::Info(813, 9, "0.1.0", "abc", "main"));
    Respond(200, "{\"id\": 1}");
    auto created = Exceptions::Create("c", "t");
    Wait(created);
    ASSERT_FALSE(created.Failed());
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].target.rfind("/?build=813&condition=c&trace=t&", 0), 0u)
        << Requests()[0].target;
}

TEST_F(ApiTest, CreateFailures) {
    // The API's error and an unreadable answer reach the caller as they are.
    Respond(403, "{\"error\":{\"code\":9,\"message\":\"forbidden\"}}");
    EXPECT_EQ(FailureOf<RequestException>(Exceptions::Create("c", "t")), "forbidden");
    Respond(200, "<html>");
    FailureOf<ResponseException>(Exceptions::Create("c", "t"));

    // Answers that are not a JSON object with an integer id.
    for (const char* body : {"{\"ok\": true}", "[1]", "{\"id\": \"seven\"}", "id: 7"}) {
        SCOPED_TRACE(body);
        Respond(200, body);
        FailureOf<Exception>(Exceptions::Create("c", "t"));
    }
    const size_t sent = Requests().size();

    // Without build information nothing is sent.
    Exceptions::SetBuildIdSource(nullptr);
    // Taking the information away has to follow the reset of the source, or the fixture's own
    // number would still be used.
    Build::SetInfo(std::nullopt);
    EXPECT_EQ(FailureOf<Exception>(Exceptions::Create("c", "t")),
              "Build info is only available when you build with Quoriel Continues Integration.");
    EXPECT_EQ(Requests().size(), sent);
}

}  // namespace
}  // namespace Quoriel::Api::Testing
