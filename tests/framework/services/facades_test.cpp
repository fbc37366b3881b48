// The service facades: the review flag, the share callback rules and texts, the prompt's
// pending answer, and the game-services connection rules.

#include <fstream>

#include "engine/assets/resources.h"
#include "framework/managers/storage_manager.h"
#include "services/facades.h"
#include "services/prompt.h"
#include "services/services_fixture.h"

namespace Quoriel {
namespace {

// Each outgoing handler appends one string such as "text:a" or "review:id,bundle" to `calls`, so a
// single comparison checks which service was asked, with what arguments and in what order. The
// handlers capture `this` and sit in static slots, so TearDown has to empty them before the
// fixture is destroyed.
class FacadesTest : public testing::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        Share::Initialize();
        Share::ResetForTests();
        SetReachable(true);
        Internal::getStoreLink.Replace([] { return std::string("http://store/app"); });
        Share::shareText.Replace([this](const std::string& t) { calls.push_back("text:" + t); });
        Share::sharePicture.Replace(
            [this](const std::string& p) { calls.push_back("picture:" + p); });
        Share::sharePictureWithText.Replace([this](const std::string& t, const std::string& p) {
            calls.push_back("picture+text:" + t + "|" + p);
        });
        Media::openReview.Replace([this](const std::string& id, const std::string& bundle) {
            calls.push_back("review:" + id + "," + bundle);
        });
        Media::openStore.Replace([this](const std::string& id, const std::string& bundle) {
            calls.push_back("store:" + id + "," + bundle);
        });
        // A plain image to share.
        root = dataDir / "root";
        std::filesystem::create_directories(root);
        std::ofstream(root / "share.yaml")
            << "type: Engine.Texture2D\nfields: {width: 4, height: 2, color: [1, 0, 0, 1]}\n";
        // This has to follow the base SetUp, which points the resources at the game's assets and
        // creates the `dataDir` that holds this root. From here on share.yaml is the one image
        // that can be found.
        engine::Resources::SetRoot(root);
    }
    void TearDown() override {
        // These two slots share a type and can sit in one list. `sharePictureWithText` takes two
        // strings, so it is cleared on its own.
        for (auto* slot : {&Share::shareText, &Share::sharePicture}) {
            slot->Clear();
        }
        Share::sharePictureWithText.Clear();
        Media::openReview.Clear();
        Media::openStore.Clear();
        Internal::getStoreLink.Clear();
        // The override holds a pointer to the `reachability` member, so it must be dropped while
        // the fixture still exists.
        engine::Application::OverrideReachability(nullptr);
        engine::Resources::Clear();
        ServicesTest::TearDown();
    }
    void SetReachable(bool on) {
        reachability = on ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                          : engine::NetworkReachability::NotReachable;
        engine::Application::OverrideReachability(&reachability);
    }
    // The handlers receive the bare name "share.picture.png", while the file itself is expected in
    // the data directory.
    std::filesystem::path Picture() const { return dataDir / "share.picture.png"; }

    engine::NetworkReachability reachability{};
    std::filesystem::path root;
    std::vector<std::string> calls;
};

TEST_F(FacadesTest, ReviewIsOfferedOnceThenTheStoreOpens) {
    testing::EventJournal journal;
    journal.Watch(Events::ReviewOpened, "ReviewOpened");
    Media::OpenReview();
    EXPECT_EQ(StoredInt("media.review"), 1) << "stored and flushed before the review opens";
    // StoredInt has just reopened the store, so this second call works from the flag on disk. With
    // the flag at 1 it goes to the store page instead of the review, yet it still raises
    // ReviewOpened, which is why the journal holds two entries.
    Media::OpenReview();
    const std::string expected = Internal::GetApplicationID() + "," + Internal::GetPackageName();
    EXPECT_EQ(calls, (std::vector<std::string>{"review:" + expected, "store:" + expected}));
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"ReviewOpened", "ReviewOpened"}));
}

TEST_F(FacadesTest, SharedTextsCarryTheStoreLink) {
    Share::ShareTextWithLink("a", nullptr);
    Share::ShareLink(nullptr);
    Share::ShareTextureWithTextAndLink("b", nullptr);
    Share::ShareTexture(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"text:a\nhttp://store/app", "text:http://store/app",
                                               "picture+text:b\nhttp://store/app|share.picture.png",
                                               "picture:share.picture.png"}));
    ASSERT_TRUE(std::filesystem::exists(Picture()));
    std::ifstream png(Picture(), std::ios::binary);
    // A PNG file starts with the byte 0x89 followed by the letters PNG, so the comparison skips
    // the first byte. The zeroed buffer makes an empty file fail the comparison instead of
    // comparing garbage.
    char magic[4]{};
    png.read(magic, 4);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

TEST_F(FacadesTest, OnlyTheLatestCallbackHearsTheOutcomeAndKeepsHearingIt) {
    std::vector<std::string> heard;
    Share::ShareText("first", [&heard](Share::Result r) {
        heard.push_back("first " + std::to_string(static_cast<int>(r)));
    });
    Share::ShareText("second", [&heard](Share::Result r) {
        heard.push_back("second " + std::to_string(static_cast<int>(r)));
    });
    // No share handler reports an outcome here, so the test raises the events itself. The second
    // ShareText has replaced the first callback, and the success does not use it up: it hears 1
    // for Succeed and then 3 for the cancellation.
    Events::ShareSucceed.Call();
    Events::ShareCancelled.Call();
    EXPECT_EQ(heard, (std::vector<std::string>{"second 1", "second 3"}));
}

TEST_F(FacadesTest, WithoutInternetASharePicturesNothingAndStoresNoCallback) {
    SetReachable(false);
    std::vector<Share::Result> heard;
    // Offline, the failure goes straight to the callback passed in, before a picture is written or
    // a handler runs. Since nothing is kept, a later share event has nobody to reach.
    Share::ShareTexture([&heard](Share::Result r) { heard.push_back(r); });
    Share::ShareText("t", nullptr);
    EXPECT_EQ(heard, std::vector<Share::Result>{Share::Result::Failed});
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(std::filesystem::exists(Picture()));
    EXPECT_FALSE(Share::HasDelegate());
}

TEST_F(FacadesTest, APictureThatIsNoTextureFailsWithTheConverterMessage) {
    // The resource is found under its name without the extension, so the load succeeds and the
    // failure comes from the conversion to a picture. The device counts as reachable here, which
    // rules out the offline path.
    std::ofstream(root / "notes.txt") << "not an image";
    try {
        Share::ShareTexture("notes", nullptr);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(),
                     "Converter can process only <b>RenderTexture</b> or <b>Texture2D</b>.");
    }
    EXPECT_TRUE(calls.empty());
}

TEST_F(FacadesTest, PromptShowClearsTheEarlierAnswer) {
    // The returned Pending is left unanswered, so nothing but Show itself can have wiped the
    // response "old".
    Prompt::show.Replace([](const std::string&, const std::string&, const std::string&) {
        return engine::Pending<std::string>();
    });
    Prompt::SetResponse("old");
    auto pending = Prompt::Show("Name", "Your name?", "Floss");
    ASSERT_TRUE(pending.has_value());
    EXPECT_FALSE(Prompt::IsResponded());
    EXPECT_EQ(Prompt::GetResponse(), "");
    Prompt::show.Clear();
    EXPECT_FALSE(Prompt::Show("a", "b", "c").has_value()) << "no prompt service";
}

TEST_F(FacadesTest, OnlyAManualConnectTriesAgainAfterAFailedOne) {
    Services::Initialize();
    Services::ResetForTests();
    int asked = 0;
    bool grant = false;
    // The answer is given inside the call with the value `grant` has at that moment, so `asked`
    // and the results can be checked right after each request.
    Services::authenticate.Replace([&](Services::Answer answer) {
        ++asked;
        answer(grant);
    });
    std::vector<Services::Result> results;
    auto record = [&results](Services::Result r) { results.push_back(r); };
    Services::UpdateLeaderboard(0, 10, record);  // first try: asks, is refused
    Services::UpdateLeaderboard(0, 10, record);  // not manual: does not ask again
    EXPECT_EQ(asked, 1);
    grant = true;
    bool connected = false;
    // An explicit Connect ignores the earlier refusal and asks a second time, now with `grant`
    // true. The two refused leaderboard updates are not sent again afterwards, so `results` stays
    // at two failures.
    Services::Connect([&connected](bool ok) { connected = ok; });
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(connected);
    EXPECT_TRUE(Services::IsConnected());
    EXPECT_EQ(results, std::vector<Services::Result>(2, Services::Result::Failed));
    EXPECT_THROW(Services::Disconnect(), Exception);
    // The handler captures locals of this test by reference and must not outlive it.
    Services::authenticate.Clear();
    Services::ResetForTests();
}

}  // namespace
}  // namespace Quoriel
