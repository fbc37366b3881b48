// The Android wrappers against Java doubles of the plug-in in a real JVM: every call that
// crosses (class, method, argument order and types, results read), the vibration rate limit,
// the prompt routine, and the "OnShare" / "OnPromptResponse" answers coming back through the
// "events" object.

#include <gtest/gtest.h>

#include "appframe/events.h"
#include "appframe/events_receiver.h"
#include "engine/android/java_bridge.h"
#include "engine/app/application.h"
#include "engine/app/native_messages.h"
#include "engine/core/routine.h"
#include "framework/audio/sound.h"
#include "framework/device/device.h"
#include "framework/device/times.h"
#include "framework/errors.h"
#include "framework/managers/storage_manager.h"
#include "services/android/plugin_methods.h"
#include "services/android/wrappers.h"
#include "services/facades.h"
#include "services/prompt.h"
#include "support/scene_fixture.h"

namespace Quoriel {
namespace {

using engine::android::JavaClass;
using engine::android::JavaError;

// Takes what the Java doubles have recorded, as one string with a line for each call. The doubles
// live as long as the JVM while tests compare the whole text, so each take has to leave the
// journal empty for the next. The class handle is made at the first call, when main has already
// set the JVM.
std::string Journal() {
    static JavaClass journal("com.quoriel.testing.Journal");
    return journal.CallStaticString("take");
}

class AndroidWrappersTest : public engine::testing::SceneTest {
protected:
    // Runs once before the suite's first test, so the services registered here are shared by its
    // tests and must not be tied to one test's scene.
    static void SetUpTestSuite() {
        Share::Initialize();
        RegisterAndroidServices();
    }
    // The base SetUp comes first because it loads the new scene that the events object is then
    // added to. Made before it, the object would be in the scene being replaced.
    void SetUp() override {
        SceneTest::SetUp();
        // Drops messages an earlier test left undelivered; the share test counts exactly one per
        // delivery.
        engine::NativeMessages::Clear();
        ActiveScene()
            .CreateObject(std::string(Events::instanceName))
            .AddComponent<Events::Receiver>();
        Prompt::Install();  // as the start-up table does: answers reach the facade
        // Passes a pointer to the fixture's member, so the override must be removed before the
        // fixture is destroyed. TearDown does that.
        engine::Application::OverrideReachability(&reachable);
        // The result is thrown away on purpose: this empties the journal of whatever came before
        // the test body.
        Journal();
    }
    void TearDown() override {
        engine::Application::OverrideReachability(nullptr);
        Times::SetNowForTests(-1);
        SceneTest::TearDown();
    }
    engine::NetworkReachability reachable =
        engine::NetworkReachability::ReachableViaLocalAreaNetwork;
};

// The journal is compared as one string, so the order of the calls is checked along with their
// arguments, which the doubles join with "|". OpenStore and OpenApplication take two arguments but
// only the second, the package name, reaches Java.
TEST_F(AndroidWrappersTest, CallsReachThePluginWithTheirArgumentsInOrder) {
    Alert::Show("Title", "Message");
    Media::OpenStore("1234", "com.quoriel.flossrun");
    Media::OpenApplication("99", "com.other.app");
    Media::OpenTwitter("42", "floss");
    Media::OpenFacebook("7");
    Media::OpenInstagram("gram");
    Media::OpenYoutube("tube");
    Media::OpenLink("https://example.org/a?b=c");
    // The two picture calls differ in what they pass on: this one gives the bare file name, the
    // one with text gives the full path under PersistentDataPath().
    _Share::Android::SharePicture("share.picture.png");
    _Share::Android::SharePictureWithText("look", "share.picture.png");
    // Styles cross as integers: Soft arrives as 4 here, and Heavy as 2 in the rate limit test.
    Vibration::vibrate.Call(Vibration::Style::Soft);
    EXPECT_EQ(Journal(),
              "Alert.Show(Title|Message)\n"
              "Media.openStore(com.quoriel.flossrun)\n"
              "Media.openApplication(com.other.app)\n"
              "Media.openTwitter(42|floss)\n"
              "Media.openFacebook(7)\n"
              "Media.openInstagram(gram)\n"
              "Media.openYoutube(tube)\n"
              "Media.openLink(https://example.org/a?b=c)\n"
              "Share.sharePicture(share.picture.png)\n"
              "Share.sharePictureWithText(look|" +
                  engine::Application::PersistentDataPath() +
                  "/share.picture.png)\n"
                  "Vibration.vibrate(4)\n");
}

// Only the three availability queries appear in the journal at the end. The build, the package
// name and the doubles' own setAvailable leave no line there.
TEST_F(AndroidWrappersTest, ResultsAreReadBack) {
    EXPECT_EQ(Internal::GetBuild(), "4711");
    EXPECT_EQ(Internal::GetStoreLink(),
              "http://play.google.com/store/apps/details?id=" + Internal::GetPackageName());
    EXPECT_TRUE(Vibration::IsAvailable());
    JavaClass music("com.quoriel.music.Music");
    music.CallStatic("setAvailable", {false});
    EXPECT_FALSE(Music::IsAvailable());
    music.CallStatic("setAvailable", {true});
    EXPECT_TRUE(Music::IsAvailable());
    EXPECT_EQ(Music::isAvailable.Count(), 1u) << "availability answers replace the slot";
    EXPECT_EQ(Journal(), "Vibration.isAvailable()\nMusic.isAvailable()\nMusic.isAvailable()\n");
}

TEST_F(AndroidWrappersTest, TextCrossesUnchangedBothWays) {
    // The length is given because the text holds a zero byte, where a plain C string would end: 3
    // + 2 bytes for the accented word, a space, 4 for the emoji, a space, then a, zero and b make
    // 14. JNI's modified UTF-8 encodes both the zero and the emoji differently from standard
    // UTF-8, so these are the characters a careless conversion would change.
    const std::string text = std::string("caf\xC3\xA9 \xF0\x9F\x8D\xAD a\0b", 14);
    Alert::Show(text, "");
    EXPECT_EQ(Journal(), "Alert.Show(" + text + "|)\n");
}

TEST_F(AndroidWrappersTest, FailuresOnTheJavaSideReachTheCaller) {
    try {
        // The title "fail" makes the double throw. The exception's Java class and message must
        // both survive into what().
        Alert::Show("fail", "x");
        FAIL();
    } catch (const JavaError& e) {
        EXPECT_NE(std::string(e.what()).find("IllegalStateException: no window for the dialog"),
                  std::string::npos)
            << e.what();
    }
    // Made outside the EXPECT_THROW: naming a class that does not exist is no error until a method
    // is called on it.
    JavaClass missing("com.quoriel.none.Nothing");
    EXPECT_THROW(missing.CallStatic("run"), JavaError);
    JavaClass alert("com.quoriel.alert.Alert");
    EXPECT_THROW(alert.CallStatic("Show", {1}), JavaError) << "no Show(int)";
    EXPECT_THROW(Media::ChangeIcon("icon"), NotImplementedException);
    EXPECT_THROW(Media::OpenMail(), NotImplementedException);
    // None of the failed calls left a line, not even the Show that reached the double and threw
    // there.
    EXPECT_EQ(Journal(), "");
}

// A call must match the method it declares, or the table the build checks against the plug-in
// would say nothing about what is really called.
TEST_F(AndroidWrappersTest, ACallUnlikeItsDeclaredMethodIsRefusedBeforeJava) {
    JavaClass alert("com.quoriel.alert.Alert");
    // Each declaration differs from the real call in one respect only, so each refusal can be put
    // down to the argument count, the result type or the class.
    const struct {
        engine::android::JavaMethod declared;
        const char* why;
    } cases[] = {
        {{"com.quoriel.alert.Alert", "Show", "(Ljava/lang/String;)V"}, "one argument declared"},
        {{"com.quoriel.alert.Alert", "Show", "(Ljava/lang/String;Ljava/lang/String;)Z"},
         "another result declared"},
        {{"com.quoriel.media.Media", "Show", "(Ljava/lang/String;Ljava/lang/String;)V"},
         "another class declared"},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(alert.CallStatic(c.declared, {std::string("Title"), std::string("Message")}),
                     JavaError)
            << c.why;
    }
    EXPECT_EQ(Journal(), "");
    // The same arguments pass with the table's own entry, which shows that the refusals above came
    // from the declarations.
    alert.CallStatic(AndroidPlugin::Method(AndroidPlugin::Call::AlertShow),
                     {std::string("Title"), std::string("Message")});
    EXPECT_EQ(Journal(), "Alert.Show(Title|Message)\n");
}

TEST_F(AndroidWrappersTest, VibrationsCloserThan20msAreDropped) {
    // The stamp is static and outlives a test. A later time left by an earlier vibration would
    // make t0 itself look too soon.
    _Vibration::Android::latestVibrationTimeStamp = 0;
    const int64_t t0 = 1'000'000;
    // A dropped call does not move the stamp: t0+10 and t0+19 are measured from t0 and dropped,
    // then t0+25 passes although it is only 6 ms after the last attempt. t0+45 is exactly 20 ms
    // after that one, so the limit itself is allowed.
    for (int64_t at : {t0, t0 + 10, t0 + 19, t0 + 25, t0 + 45}) {
        Times::SetNowForTests(at);
        _Vibration::Android::Vibrate(Vibration::Style::Heavy);
    }
    EXPECT_EQ(Journal(), "Vibration.vibrate(2)\nVibration.vibrate(2)\nVibration.vibrate(2)\n")
        << "t0, t0+25 and t0+45 (exactly 20 after the last) pass";
}

// The callback runs when the message is delivered, and each one hears only its own share. If
// earlier callbacks stayed registered, three shares would give 1 + 2 + 3 = 6 results instead of 3.
TEST_F(AndroidWrappersTest, ShareOutcomesComeBackThroughTheEventsObject) {
    JavaClass share("com.quoriel.share.Share");
    std::vector<Share::Result> heard;
    for (const char* outcome : {"Succeed", "Cancelled", "Failed"}) {
        share.CallStatic("setOutcome", {std::string(outcome)});
        Share::ShareText("hi", [&heard](Share::Result r) { heard.push_back(r); });
        EXPECT_EQ(engine::NativeMessages::Deliver(), 1);
    }
    EXPECT_EQ(heard, (std::vector<Share::Result>{Share::Result::Succeed, Share::Result::Cancelled,
                                                 Share::Result::Failed}));
}

TEST_F(AndroidWrappersTest, APromptCompletesWithTheAnswerOrStaysPending) {
    JavaClass prompt("com.quoriel.prompt.Prompt");
    prompt.CallStatic("setAnswer", {std::string("Floss \xF0\x9F\x8D\xAD")});
    auto answered = Prompt::Show("Name", "Who are you?", "player");
    ASSERT_TRUE(answered.has_value());
    // Show only starts the prompt. The answer needs a message delivery to arrive and then frames,
    // which resume the routines, to complete it.
    EXPECT_FALSE(answered->IsDone());
    engine::NativeMessages::Deliver();
    for (int i = 0; i < 10; ++i) {
        Frame(0.05f);
    }
    ASSERT_TRUE(answered->IsDone());
    EXPECT_EQ(answered->Get(), "Floss \xF0\x9F\x8D\xAD");

    prompt.CallStatic("setAnswer", {std::string()});
    auto unanswered = Prompt::Show("Name", "Again?", "");
    // 100 frames of 0.05 s are 5 seconds of game time, ten times what the answered prompt was
    // given.
    for (int i = 0; i < 100; ++i) {
        Frame(0.05f);
    }
    EXPECT_FALSE(unanswered->IsDone()) << "an earlier answer does not complete a new prompt";
    EXPECT_EQ(Journal(), "Prompt.Show(Name|Who are you?|player)\nPrompt.Show(Name|Again?|)\n");
}

}  // namespace
}  // namespace Quoriel
