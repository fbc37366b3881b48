/*
 * Runs API tests against an HTTPS server inside the test process. SetUp creates certificates,
 * starts the server and writes settings that point the API at its port; TearDown undoes this along
 * with static state the tests changed. A test sets the answer with Respond, makes a call, lets
 * Wait run frames until the result arrives, and reads what the server received from Requests. The
 * handler works outside the test's thread, so `mutex` guards the answer, the record and the
 * release flag.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "api/api.h"
#include "api/api_settings.h"
#include "api/exceptions.h"
#include "engine/app/application.h"
#include "engine/app/player_loop.h"
#include "engine/assets/resources.h"
#include "engine/core/pending.h"
#include "engine/net/http.h"
#include "framework/device/device.h"
#include "framework/managers/settings_manager.h"
#include "support/https_server.h"

namespace Quoriel::Api::Testing {

namespace fs = std::filesystem;

// What the loopback API server saw of one request.
struct Seen {
    std::string method;
    std::string target;  // path and query as sent
    // Decoded by the server, unlike `target`, which keeps the percent-encoding.
    httplib::Params params;
};

// A loopback HTTPS server standing in for the studio's API under the domain "localhost:<port>",
// its authority as the settings' CA bundle, and the settings asset read through the settings
// manager as the game reads it.
class ApiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder; remove_all clears what an earlier run with the same id left.
        dir = fs::temp_directory_path() / ("floss-api-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        certificates = std::make_unique<floss_test::TestCertificates>(
            dir / "trusted", std::vector<std::string>{"exceptions.localhost", "service.localhost"});
        server = std::make_unique<floss_test::LoopbackHttpsServer>(*certificates);
        auto handler = [this](const httplib::Request& request, httplib::Response& response) {
            Answer answer;
            {
                std::unique_lock lock(mutex);
                seen.push_back({request.method, request.target, request.params});
                answer = next;
                // wait_for gives up the lock while it waits, so Respond and Requests still work
                // during a held request.
                if (answer.hold) {
                    // Held until the test ends, so that the client times out first.
                    released.wait_for(lock, std::chrono::seconds(5), [this] { return release; });
                }
            }
            response.status = answer.status;
            response.set_content(answer.body, "application/json");
        };
        server->Server().Get("/.*", handler);
        server->Server().Put("/.*", handler);
        server->Server().Patch("/.*", handler);
        port = server->Start();

        RegisterApiTypes();
        WriteSettings("localhost:" + std::to_string(port), certificates->AuthorityPath());
        Exceptions::SetBuildIdSource([] { return 57; });
    }

    void TearDown() override {
        {
            // Held handlers are let go first, or shutting the server down could wait for their
            // five seconds to pass.
            std::lock_guard lock(mutex);
            release = true;
        }
        released.notify_all();
        // Done by hand because members are destroyed in reverse order: `mutex` and `seen`,
        // declared after the server, would be gone while it was still running.
        server.reset();
        engine::Http::CancelAll();
        Exceptions::SetBuildIdSource(nullptr);
        Build::ResetForTests();
        Api::token.clear();
        Managers::SettingsManager::ResetForTests();
        engine::Resources::Clear();
        engine::Resources::SetRoot(engine::Resources::DefaultRoot());
        fs::remove_all(dir);
    }

    // Writes the settings folder and (re)starts the settings manager on it.
    void WriteSettings(const std::string& domain, const std::string& authority,
                       bool reportExceptions = false) {
        const fs::path root = dir / "resources";
        fs::create_directories(root / "Settings");
        // Each stream is a temporary that closes at the end of its statement, so both files are
        // complete before Initialize reads them.
        std::ofstream(root / "Settings" / "settings.yaml") << "meta:\n  index: test\n";
        std::ofstream(root / "Settings" / "settings.api.yaml")
            << "type: Quoriel.Api.ApiSettings\nfields:\n  domain: \"" << domain
            << "\"\n  caBundlePath: \"" << authority << "\"\n  timeout: 1\n"
            << "  reportExceptions: " << (reportExceptions ? "true" : "false") << "\n";
        // The old settings and loaded assets go first, so that a second call in one test takes
        // effect with its new domain.
        Managers::SettingsManager::ResetForTests();
        engine::Resources::Clear();
        engine::Resources::SetRoot(root);
        Managers::SettingsManager::Initialize();
    }

    static ApiSettings& Settings() {
        return *Managers::SettingsManager::GetSettings<ApiSettings>();
    }

    // The answer stays in force for later requests until it is replaced.
    void Respond(int status, std::string body, bool hold = false) {
        std::lock_guard lock(mutex);
        next = {status, std::move(body), hold};
    }

    std::vector<Seen> Requests() {
        std::lock_guard lock(mutex);
        return seen;
    }

    // Runs frames until the result is there (at most a few seconds of them).
    template <class T>
    static void Wait(const engine::Pending<T>& pending) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!pending.IsDone() && std::chrono::steady_clock::now() < deadline) {
            // Each tick advances the game by 1/60 s, while the sleep gives the network real time
            // to work; the deadline counts real time.
            engine::PlayerLoop::Tick(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A failed ASSERT leaves only this function, so the calling test goes on and needs its own
        // check.
        ASSERT_TRUE(pending.IsDone()) << "no completion within 5 s";
    }

    // The message of the failure the result ended with, checked to be of type E.
    template <class E, class T>
    static std::string FailureOf(const engine::Pending<T>& pending) {
        Wait(pending);
        if (!pending.Failed()) {
            ADD_FAILURE() << "the call succeeded";
            return {};
        }
        // A type derived from E is accepted too; another std::exception is reported as a test
        // failure and gives an empty message.
        try {
            std::rethrow_exception(pending.Error());
        } catch (const E& e) {
            return e.what();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "failed with another kind of error: " << e.what();
        }
        return {};
    }

    // `token` is inserted as given, so the caller passes it percent-encoded: "tok en" as
    // "tok%20en".
    static std::string IdentitySuffix(const std::string& token = "") {
        return "mode=production&token=" + token + "&platform=android&version=" +
               Api::EscapeDataString(engine::Application::Version()) + "&format=json";
    }

    struct Answer {
        int status = 200;
        std::string body = "{}";
        bool hold = false;
    };

    fs::path dir;
    std::unique_ptr<floss_test::TestCertificates> certificates;
    std::unique_ptr<floss_test::LoopbackHttpsServer> server;
    int port = 0;

    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    Answer next;
    std::vector<Seen> seen;
};

}  // namespace Quoriel::Api::Testing
