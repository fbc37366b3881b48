/*
 * Checks how events are registered by name and how text messages from the native side turn into
 * raised events. The build tests pass their own member lists and map to Events::Build, so they
 * leave the shared registry alone. The registry tests work on the real, process-wide one, which
 * must receive the game's members before it is built and is closed to new ones afterwards. The
 * message tests subscribe recording handlers to the static events, feed in a text and compare the
 * names recorded, in order.
 */
#include "appframe/events.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "appframe/exception.h"
#include "game/events.h"
#include "services/prompt.h"

namespace {

using Quoriel::Event;
using Quoriel::EventMap;
using Quoriel::EventMember;
using Quoriel::EventMemberList;
using Quoriel::Events;
namespace Application = Quoriel::Application;

// The log lines written while it lives.
class LogCapture {
public:
    // Keeps only the text of each captured line, so that a test can compare the whole log with a
    // list of strings.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const auto& line : capture_.Lines()) {
            lines.push_back(line.text);
        }
        return lines;
    }

private:
    engine::LogCapture capture_;
};

// The exact text of the exception that ends a build with duplicates; it names no event, so the
// details are checked in the log.
const std::string multipleEvents = "There are multiple events with same name in this project -_-";

// The lists are taken in order and the first member of a name wins. Here the first list claims A,
// B and C, the second then repeats A and B, and the third repeats C, which makes three log lines
// before the one exception.
TEST(EventsBuildTest, DuplicatesAreLoggedOncePerDuplicateThenFailTheBuild) {
    Event<> a;
    Event<int> b;
    Event<> c;
    Event<> laterA;
    Event<int> laterB;
    Event<> sameClassC;
    // Each entry holds the name to register, the event, and a pointer to the event's own name
    // field, which the build fills in.
    const EventMember framework[] = {{"A", &a, &a.name}, {"B", &b, &b.name}, {"C", &c, &c.name}};
    const EventMember game[] = {
        {"A", &laterA, &laterA.name},
        {"B", &laterB, &laterB.name},
    };
    // Carries the same class name as the first list, to show that a repeat within one class counts
    // as a duplicate too.
    const EventMember more[] = {{"C", &sameClassC, &sameClassC.name}};
    const EventMemberList lists[] = {{"Quoriel.Events", framework},
                                     {"Quoriel.Application.Events", game},
                                     {"Quoriel.Events", more}};

    LogCapture log;
    EventMap events;
    try {
        Events::Build(events, lists);
        FAIL() << "expected the build to fail";
    } catch (const Quoriel::Exception& error) {
        EXPECT_EQ(error.what(), multipleEvents);
    }
    // All three lines are there although the build throws, so the error comes after the last list
    // and not at the first duplicate. The class shown is the list's name with ".Events" appended.
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{
                  "Event [A] already defined in project but class "
                  "[Quoriel.Application.Events.Events] contains it too",
                  "Event [B] already defined in project but class "
                  "[Quoriel.Application.Events.Events] contains it too",
                  "Event [C] already defined in project but class [Quoriel.Events.Events] "
                  "contains it too",
              }));

    // The first member of each name is registered and named; the later ones stay unnamed.
    EXPECT_EQ(events.size(), 3u);
    // The map stays filled after the exception, and a later duplicate does not replace the pointer
    // already stored.
    EXPECT_EQ(events.at("A"), &a);
    EXPECT_EQ(events.at("B"), &b);
    EXPECT_EQ(events.at("C"), &c);
    EXPECT_EQ(a.name, "A");
    EXPECT_EQ(c.name, "C");
    EXPECT_EQ(laterA.name, "");
    EXPECT_EQ(laterB.name, "");
    EXPECT_EQ(sameClassC.name, "");
}

TEST(EventsBuildTest, DistinctNamesRegisterEveryMemberSilently) {
    Event<> a;
    Event<bool> b;
    const EventMember framework[] = {{"A", &a, &a.name}};
    const EventMember game[] = {{"B", &b, &b.name}};
    const EventMemberList lists[] = {{"Quoriel.Events", framework},
                                     {"Quoriel.Application.Events", game}};
    LogCapture log;
    EventMap events;
    Events::Build(events, lists);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(events.at("A"), &a);
    EXPECT_EQ(events.at("B"), &b);
    EXPECT_EQ(b.Name(), "B");
}

// The real registries, built once for the whole test binary.
class RegistryTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Register has to come first, because members can no longer be added once the registry is
        // built. Both calls can be repeated without effect, so it does not matter if another test
        // has already made them.
        Application::Events::Register();
        Events::EnsureBuilt();
    }
};

TEST_F(RegistryTest, EveryMemberIsRegisteredUnderItsOwnName) {
    const auto framework = Events::Members();
    const auto game = Application::Events::Members();
    // Fixed counts: adding or removing an event means changing the number here, and the checks on
    // the first and last names if it sits at either end.
    ASSERT_EQ(framework.size(), 75u);
    ASSERT_EQ(game.size(), 19u);
    EXPECT_EQ(framework.front().name, "AdEnabled");
    EXPECT_EQ(framework.back().name, "VibrationStateChanged");
    EXPECT_EQ(game.front().name, "PointerDown");
    EXPECT_EQ(game.back().name, "SkinChanged");

    // The sizes add up, 75 + 19 = 94, only if no name occurs twice across the two lists.
    EXPECT_EQ(Events::events.size(), framework.size() + game.size());
    for (const auto members : {framework, game}) {
        for (const EventMember& member : members) {
            // The name must agree in three places: the field the entry points to, the event's
            // Name(), and the key that Find looks up.
            EXPECT_EQ(*member.eventName, member.name);
            EXPECT_EQ(member.event->Name(), member.name);
            EXPECT_EQ(Events::Find(member.name), member.event) << member.name;
        }
    }
    EXPECT_EQ(Events::Find("ApplicationPaused"), &Events::ApplicationPaused);
    EXPECT_EQ(Events::Find("PointerMove"), &Application::Events::PointerMove);
    // An unknown name gives null, not an exception, so callers of Find have to check the result.
    EXPECT_EQ(Events::Find("NoSuchEvent"), nullptr);
    EXPECT_EQ(Events::instanceName, "events");
}

TEST_F(RegistryTest, BuildsOnlyOnceAndRefusesLateMembers) {
    LogCapture log;
    Events::EnsureBuilt();
    Application::Events::Register();
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(Events::IsBuilt());

    Event<> late;
    const EventMember lateMembers[] = {{"Late", &late, &late.name}};
    // A member offered after the build is refused with an exception and, as the next check shows,
    // leaves no entry behind.
    EXPECT_THROW(Events::AddMembers({"Test.Events", lateMembers}), Quoriel::Exception);
    EXPECT_EQ(Events::Find("Late"), nullptr);
}

// Records the events the native messages raise, then takes its handlers off again.
class NativeMessageTest : public testing::Test {
protected:
    void SetUp() override {
        Watch(Events::PrivacyAccepted, "PrivacyAccepted");
        Watch(Events::PrivacyRejected, "PrivacyRejected");
        Watch(Events::PromotionHidden, "PromotionHidden");
        Watch(Events::PromotionFailed, "PromotionFailed");
        Watch(Events::ShareSucceed, "ShareSucceed");
        Watch(Events::ShareFailed, "ShareFailed");
        Watch(Events::ShareCancelled, "ShareCancelled");
        Watch(Events::PreReset, "PreReset");
        Watch(Events::Reset, "Reset");
        Watch(Events::PostReset, "PostReset");
        // Kept apart from the watched list because this event carries a bool, so its handler has
        // another type. The value is written into the recorded name.
        showed_ = [this](bool value) {
            raised.push_back(value ? "PromotionShowed(true)" : "PromotionShowed(false)");
        };
        Events::PromotionShowed += showed_;
    }

    // The events are static and outlive the fixture, while the handlers capture this; any left
    // subscribed would write into a destroyed object at a later raise.
    void TearDown() override {
        for (auto& [event, handler] : watched_) {
            *event -= handler;
        }
        Events::PromotionShowed -= showed_;
    }

    void Watch(Event<>& event, const char* name) {
        // The same handler object is subscribed and stored, since removal goes by equality and a
        // lambda made again in TearDown would not match.
        const Event<>::Subscriber handler = [this, name] { raised.push_back(name); };
        event += handler;
        watched_.emplace_back(&event, handler);
    }

    std::vector<std::string> raised;

private:
    std::vector<std::pair<Event<>*, Event<>::Subscriber>> watched_;
    Event<bool>::Subscriber showed_;
};

// The receiving function is part of the case, so one test body serves privacy, promotion and share
// messages. An empty list means that the message must raise nothing.
struct MessageCase {
    void (*receive)(std::string_view);
    const char* text;
    std::vector<std::string> raised;
};

void PrintTo(const MessageCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class NativeMessageCaseTest : public NativeMessageTest,
                              public testing::WithParamInterface<MessageCase> {};

TEST_P(NativeMessageCaseTest, RaisesWhatTheMessageSays) {
    GetParam().receive(GetParam().text);
    // Comparing the whole list also catches a second event raised by mistake, as long as it is one
    // of those watched.
    EXPECT_EQ(raised, GetParam().raised);
}

INSTANTIATE_TEST_SUITE_P(
    Privacy, NativeMessageCaseTest,
    testing::Values(MessageCase{&Events::OnPrivacy, "Accepted", {"PrivacyAccepted"}},
                    MessageCase{&Events::OnPrivacy, "Rejected", {"PrivacyRejected"}},
                    // Privacy messages are split: only the first token counts.
                    MessageCase{&Events::OnPrivacy, "Accepted|more", {"PrivacyAccepted"}},
                    MessageCase{&Events::OnPrivacy, "Rejected|", {"PrivacyRejected"}},
                    MessageCase{&Events::OnPrivacy, "accepted", {}},
                    MessageCase{&Events::OnPrivacy, "More|Accepted", {}},
                    MessageCase{&Events::OnPrivacy, "", {}}));

// The leading word is case-sensitive but the boolean is not: "Showed|tRuE" raises the event,
// "showed|true" raises nothing. Tokens after the boolean are ignored.
INSTANTIATE_TEST_SUITE_P(
    Promotion, NativeMessageCaseTest,
    testing::Values(MessageCase{&Events::OnPromotion, "Showed|True", {"PromotionShowed(true)"}},
                    MessageCase{&Events::OnPromotion, "Showed|tRuE", {"PromotionShowed(true)"}},
                    MessageCase{&Events::OnPromotion, "Showed|false", {"PromotionShowed(false)"}},
                    MessageCase{
                        &Events::OnPromotion, "Showed|FALSE|more", {"PromotionShowed(false)"}},
                    MessageCase{&Events::OnPromotion, "Hidden", {"PromotionHidden"}},
                    MessageCase{&Events::OnPromotion, "Failed|reason", {"PromotionFailed"}},
                    MessageCase{&Events::OnPromotion, "showed|true", {}},
                    MessageCase{&Events::OnPromotion, "", {}}));

INSTANTIATE_TEST_SUITE_P(Share, NativeMessageCaseTest,
                         testing::Values(MessageCase{&Events::OnShare, "Succeed", {"ShareSucceed"}},
                                         MessageCase{&Events::OnShare, "Failed", {"ShareFailed"}},
                                         MessageCase{
                                             &Events::OnShare, "Cancelled", {"ShareCancelled"}},
                                         // Share messages are not split.
                                         MessageCase{&Events::OnShare, "Succeed|more", {}},
                                         MessageCase{&Events::OnShare, "succeed", {}},
                                         MessageCase{&Events::OnShare, "", {}}));

class PromotionErrorTest : public NativeMessageTest,
                           public testing::WithParamInterface<const char*> {};

// The boolean has to be parsed before the event is raised, or handlers would run for a message
// that then fails.
TEST_P(PromotionErrorTest, ShowedWithoutABooleanIsAnErrorAndRaisesNothing) {
    EXPECT_THROW(Events::OnPromotion(GetParam()), Quoriel::Exception);
    EXPECT_TRUE(raised.empty());
}

// In turn: no second token, an empty one, another word, a leading space, which is not trimmed, and
// a digit, which does not count as true.
INSTANTIATE_TEST_SUITE_P(Promotion, PromotionErrorTest,
                         testing::Values("Showed", "Showed|", "Showed|yes", "Showed| true",
                                         "Showed|1"));

TEST_F(NativeMessageTest, RequestResetRaisesPreResetResetPostReset) {
    Events::RequestReset();
    // The order matters as much as the names: handlers of Reset may count on those of PreReset
    // having run.
    EXPECT_EQ(raised, (std::vector<std::string>{"PreReset", "Reset", "PostReset"}));
}

TEST_F(NativeMessageTest, PromptResponseIsRecordedAsTheAnswer) {
    // These are static and keep their values between tests, so they are put into a known state
    // first.
    Quoriel::Prompt::responded = false;
    Quoriel::Prompt::response.clear();
    Events::promptResponseHook = nullptr;
    Events::OnPromptResponse("dropped");  // nobody installed: the answer goes nowhere
    EXPECT_FALSE(Quoriel::Prompt::responded);
    Quoriel::Prompt::Install();
    Events::OnPromptResponse("Sure|thing");
    EXPECT_TRUE(Quoriel::Prompt::responded);
    // The answer is stored whole; unlike a privacy or promotion message it is not split at "|".
    EXPECT_EQ(Quoriel::Prompt::response, "Sure|thing");
    EXPECT_TRUE(raised.empty());
}

}  // namespace
