#include "engine/assets/resources.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "asset_test_types.h"
#include "engine/assets/asset_ref.h"
#include "engine/assets/template_asset.h"
#include "engine/assets/yaml.h"
#include "engine/assets/yaml_prefetch.h"
#include "engine/core/field_copy.h"
#include "engine/core/log.h"

namespace engine {
namespace {

using testing::AppSettings;
using testing::Impact;
using testing::LevelInfo;
using testing::Pair;
using testing::Scheme;
using ResourcesTest = testing::AssetsTest;

template <class T>
std::vector<std::string> PathsOf(const std::vector<T*>& assets) {
    std::vector<std::string> out;
    for (const T* a : assets) {
        out.push_back(a->Path());
    }
    return out;
}

TEST_F(ResourcesTest, LoadCachesOneInstancePerPathUntilUnloaded) {
    auto* first = Resources::Load<TextAsset>("Settings/notes");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Text(), "plain notes\nsecond line\n");
    EXPECT_EQ(first->Path(), "Settings/notes");
    EXPECT_EQ(first->Name(), "notes");
    EXPECT_EQ(first->SourceFile(), "Settings/notes.txt");
    // Other spellings of the same path and a load through a base type hit the cache.
    EXPECT_EQ(Resources::Load<TextAsset>("Settings/notes"), first);
    EXPECT_EQ(Resources::Load<TextAsset>("./Settings//notes"), first);
    EXPECT_EQ(Resources::Load<Asset>("Settings/notes"), first);
    EXPECT_TRUE(Resources::IsLoaded("Settings/notes"));

    const ObjectId id = first->Id();
    Resources::Unload("Settings/notes");
    EXPECT_FALSE(Resources::IsLoaded("Settings/notes"));
    EXPECT_FALSE(Object::IsAlive(id));
    auto* again = Resources::Load<TextAsset>("Settings/notes");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->Id(), id);
}

TEST_F(ResourcesTest, TextResourcesFindTheirFileByStem) {
    LogCapture log;
    auto* json = Resources::Load<TextAsset>("Settings/remote");
    ASSERT_NE(json, nullptr);
    EXPECT_EQ(json->Text(), "{\"rateLevel\": 7}\n");

    // A YAML file that is neither a template nor a data asset is text; with a .txt twin the
    // YAML file wins, and the log says so.
    auto* build = Resources::Load<TextAsset>("Settings/build");
    ASSERT_NE(build, nullptr);
    EXPECT_EQ(build->SourceFile(), "Settings/build.yaml");
    EXPECT_EQ(build->Text(), "version: 1.4.2\nnumber: 42\n");
    EXPECT_TRUE(
        log.Contains("Resource 'Settings/build' has several files (Settings/build.yaml, "
                     "Settings/build.txt); using Settings/build.yaml"));
}

TEST_F(ResourcesTest, MissingRefusedAndMistypedLoadsAreLoggedAndNull) {
    struct Case {
        const char* path;
        const Type& type;
        const char* message;
    };
    const Case cases[] = {
        {"Settings/nope", TextAsset::StaticType(), "Resource 'Settings/nope' not found"},
        {"Settings/notes.txt", TextAsset::StaticType(),
         "Resource 'Settings/notes.txt' not found (a resource path has no extension)"},
        {"", TextAsset::StaticType(), "The resource path is empty"},
        // outside.txt exists next to the root: refusal, not absence, must stop these.
        {"../outside", TextAsset::StaticType(),
         "Resource path '../outside' leaves the resource root; refused"},
        {"Settings/../../outside", TextAsset::StaticType(),
         "Resource path 'Settings/../../outside' leaves the resource root; refused"},
        {"/etc/hostname", TextAsset::StaticType(),
         "Resource path '/etc/hostname' is absolute; refused"},
        {"Settings/notes", TemplateAsset::StaticType(),
         "Resource 'Settings/notes' is of type Engine.TextAsset, not Engine.TemplateAsset"},
        {"Settings/settings.application", Scheme::StaticType(),
         "Resource 'Settings/settings.application' is of type Tests.Assets.AppSettings, not "
         "Tests.Assets.Scheme"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        LogCapture log;
        EXPECT_EQ(Resources::Load(c.path, c.type), nullptr);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
        EXPECT_EQ(log.Lines()[0].text, c.message);
    }
    LogCapture log;
    EXPECT_TRUE(Resources::LoadAll<Asset>("..").empty());
    EXPECT_TRUE(log.Contains("Resource path '..' leaves the resource root; refused"));
}

// Damaged files in a folder whose files are numbered by their order: each is said by name and
// keeps its place, so the files after it keep their positions.
TEST_F(ResourcesTest, LoadEachKeepsAPlaceForEveryFileAndNamesTheDamagedOnes) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("floss-load-each-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Levels");
    auto write = [&](const char* name, std::string_view text) {
        std::ofstream(root / "Levels" / name, std::ios::binary) << text;
    };
    const std::string level = "type: Tests.Assets.LevelInfo\nfields: {number: 1}\n";
    write("level.0.yaml", level);
    write("level.1.yaml", "");                                        // empty
    write("level.2.yaml", std::string("\x89PNG\r\n\x1a\n\0\0", 10));  // binary
    write("level.3.yaml", level.substr(0, 20));                       // cut short
    write("level.4.yaml", level);
    Resources::SetRoot(root);
    LogCapture log;
    const std::vector<LevelInfo*> each = Resources::LoadEach<LevelInfo>("Levels");
    ASSERT_EQ(each.size(), 5u);
    EXPECT_NE(each[0], nullptr);
    EXPECT_EQ(each[1], nullptr);
    EXPECT_EQ(each[2], nullptr);
    EXPECT_EQ(each[3], nullptr);
    EXPECT_NE(each[4], nullptr);
    for (const char* file :
         {"Levels/level.1.yaml: ", "Levels/level.2.yaml: ", "Levels/level.3.yaml: "}) {
        EXPECT_TRUE(log.Contains(file)) << file;
    }
    Resources::SetRoot(FLOSS_TEST_FIXTURES "/assets/root");
    std::filesystem::remove_all(root);
}

TEST_F(ResourcesTest, LoadAllRecursesAndSortsByPathKeepingOnlyTheKindAsked) {
    const auto levels = Resources::LoadAll<LevelInfo>("Levels");
    EXPECT_EQ(PathsOf(levels), (std::vector<std::string>{"Levels/A/level.1", "Levels/level.10",
                                                         "Levels/level.2", "Levels/m/level.3"}));
    // The same instances as single loads, and a trailing slash changes nothing.
    EXPECT_EQ(levels[2], Resources::Load<LevelInfo>("Levels/level.2"));
    EXPECT_EQ(Resources::LoadAll<LevelInfo>("Levels/"), levels);

    EXPECT_EQ(PathsOf(Resources::LoadAll<TextAsset>("Levels")),
              std::vector<std::string>{"Levels/readme"});
    EXPECT_EQ(Resources::LoadAll<Asset>("Levels").size(), 5u);
    // Derived types count: both files are AppSettings, one named by its simple name.
    EXPECT_EQ(PathsOf(Resources::LoadAll<DataAsset>("Settings")),
              (std::vector<std::string>{"Settings/Character/settings.character",
                                        "Settings/settings.application"}));

    LogCapture log;
    EXPECT_TRUE(Resources::LoadAll<Asset>("Nowhere").empty());
    EXPECT_TRUE(log.Contains("Resource folder 'Nowhere' not found"));
}

// A scratch resource root of its own, written by the test.
class ScratchRootTest : public ResourcesTest {
protected:
    void SetUp() override {
        ResourcesTest::SetUp();
        char name[] = "/tmp/floss-resources-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root = name;
        Resources::SetRoot(root);
    }
    void TearDown() override {
        ResourcesTest::TearDown();
        std::filesystem::remove_all(root);
    }
    void Write(const std::string& path, const std::string& text) {
        const std::filesystem::path file = root / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    std::filesystem::path root;
};

// Asking for the templates of one root kind builds only those that can be it: a component deeper
// in the tree does not count; a file the template loader would complain about is still loaded,
// so the complaint is made.
TEST_F(ScratchRootTest, TemplatesWithARootKindBuildOnlyWhatCanBeIt) {
    Write("Prefabs/a.yaml", "template:\n  components:\n    - type: Tests.Assets.Mover\n");
    Write("Prefabs/b.yaml",
          "template:\n  components:\n    - type: Marker\n  children:\n"
          "    - components:\n        - type: Tests.Assets.Mover\n");
    Write("Prefabs/c.yaml", "template: [\n");
    Write("Prefabs/d.yaml", "template:\n  components: 3\n");
    Write("Prefabs/e.yaml", "type: Tests.Assets.Scheme\nfields: {}\n");
    LogCapture log;
    const auto found = Resources::LoadTemplatesWithRoot("Prefabs", testing::Mover::StaticType());
    EXPECT_EQ(PathsOf(found), std::vector<std::string>{"Prefabs/a"});
    EXPECT_FALSE(Resources::IsLoaded("Prefabs/b"));
    EXPECT_FALSE(Resources::IsLoaded("Prefabs/e"));
    EXPECT_TRUE(Resources::IsLoaded("Prefabs/c"));
    EXPECT_TRUE(log.Contains("Prefabs/c.yaml: not valid YAML"));
    EXPECT_TRUE(Resources::IsLoaded("Prefabs/d"));
    // A base type finds both roots (not the one left without components); what is loaded
    // already is answered from the store.
    EXPECT_EQ(PathsOf(Resources::LoadTemplatesWithRoot("Prefabs", Component::StaticType())),
              (std::vector<std::string>{"Prefabs/a", "Prefabs/b"}));
    EXPECT_EQ(Resources::LoadTemplatesWithRoot("Prefabs", testing::Mover::StaticType()), found);
}

// A file that is not read ahead is read only as far as its root's components: a template whose
// root is not wanted is not built, even when the rest of it is broken; one whose root could be
// wanted (or whose root part the loader would complain about) is built, so the complaint is made.
// A filter on the root's class leaves out the roots of the asked kind that fail it.
TEST_F(ScratchRootTest, TemplateRootsAreReadFromTheStartOfTheFile) {
    struct Case {
        const char* text;
        bool built;
    };
    const Case cases[] = {
        {"template:\n  components:\n    - type: Tests.Assets.Marker\n  children: [\n", false},
        {"template:\n  components:\n    - type: Tests.Assets.Mover\n  children: [\n", true},
        {"template:\n  name: x\n  children: []\n", false},
        {"template:\n  components: *a\n", true},
        {"template:\n  <<: {components: [{type: Tests.Assets.Mover}]}\n", true},
        {"template:\n  components:\n    - {type: Marker}\n    - {type: Tests.Assets.Movr}\n", true},
        {"template:\n  components:\n    - [type, Tests.Assets.Mover]\n    - {fields: {}}\n", false},
        {"notes:\n  template: {components: [{type: Tests.Assets.Mover}]}\n", false},
        {"- template\n", false},
        {"", false},
        {"template: 3\n", true},
        {"template:\n  components:\n    - type: Tests.Assets.Mover\n      fields: {speed: [\n",
         true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Write("Prefabs/t" + std::to_string(i) + ".yaml", cases[i].text);
    }
    LogCapture log;
    Resources::LoadTemplatesWithRoot("Prefabs", testing::Mover::StaticType());
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text);
        // Built, or given to the loader, which refused it naming the file.
        const std::string path = "Prefabs/t" + std::to_string(i);
        EXPECT_EQ(Resources::IsLoaded(path) || log.Contains(path + ".yaml"), cases[i].built);
    }
    EXPECT_TRUE(log.Contains("Prefabs/t1.yaml: not valid YAML"));

    Resources::Clear();
    Write("Prefabs/t0.yaml", "template:\n  components:\n    - type: Tests.Assets.Marker\n");
    const auto movers = Resources::LoadTemplatesWithRoot(
        "Prefabs", Component::StaticType(),
        [](const Type& type) { return type.IsDerivedFrom(testing::Mover::StaticType()); });
    for (TemplateAsset* t : movers) {
        EXPECT_NE(t->Root()->GetComponent<testing::Mover>(), nullptr) << t->Path();
    }
    EXPECT_FALSE(Resources::IsLoaded("Prefabs/t0"));
}

// Files read and parsed ahead on worker threads load as they would have: the same assets and the
// same complaints. Clear drops what was read ahead, so a later load reads the file anew.
TEST_F(ScratchRootTest, PrefetchedFilesLoadAsTheyWouldHave) {
    for (int i = 0; i < 40; ++i) {
        Write("Prefabs/p" + std::to_string(i) + ".yaml",
              "template:\n  name: p" + std::to_string(i) +
                  "\n  components:\n    - type: Tests.Assets.Mover\n      fields: {speed: " +
                  std::to_string(i) + "}\n");
    }
    Write("Prefabs/bad.yaml", "template: [\n");
    Write("Settings/notes.yaml", "just words\n");
    Resources::Prefetch({"Prefabs", "Settings"});
    LogCapture log;
    const auto all = Resources::LoadAll<TemplateAsset>("Prefabs");
    ASSERT_EQ(all.size(), 40u);
    for (TemplateAsset* t : all) {
        auto* mover = t->Root()->GetComponent<testing::Mover>();
        ASSERT_NE(mover, nullptr) << t->Path();
        EXPECT_EQ("Prefabs/p" + std::to_string(static_cast<int>(mover->speed)), t->Path());
    }
    EXPECT_TRUE(log.Contains("Prefabs/bad.yaml: not valid YAML ("));
    auto* notes = Resources::Load<TextAsset>("Settings/notes");
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->Text(), "just words\n");
    EXPECT_EQ(YamlPrefetch::Pending(), 0u) << "everything read ahead was taken";

    Resources::Prefetch({"Settings"});
    Resources::Unload("Settings/notes");
    Resources::Clear();
    EXPECT_EQ(YamlPrefetch::Pending(), 0u);
    Write("Settings/notes.yaml", "new words\n");
    EXPECT_EQ(Resources::Load<TextAsset>("Settings/notes")->Text(), "new words\n");
}

// Folders left out of a read-ahead are not read ahead, nor are folders only sharing their name's
// start; what is read ahead is dropped by StopPrefetch.
TEST_F(ScratchRootTest, PrefetchLeavesOutTheFoldersItIsTold) {
    for (const char* file : {"Prefabs/a.yaml", "Prefabs/Levels/l.yaml",
                             "Prefabs/Levels/deep/m.yaml", "Prefabs/LevelsMore/n.yaml"}) {
        Write(file, "template:\n  name: x\n");
    }
    Resources::Prefetch({"Prefabs"}, {"./Prefabs/Levels/"});
    EXPECT_TRUE(YamlPrefetch::Given("Prefabs/a.yaml"));
    EXPECT_TRUE(YamlPrefetch::Given("Prefabs/LevelsMore/n.yaml"));
    EXPECT_FALSE(YamlPrefetch::Given("Prefabs/Levels/l.yaml"));
    EXPECT_FALSE(YamlPrefetch::Given("Prefabs/Levels/deep/m.yaml"));
    Resources::StopPrefetch();
    EXPECT_EQ(YamlPrefetch::Pending(), 0u);
}

// A data asset that names a large template it does not always need.
class LazyHolder : public DataAsset {
    FLOSS_OBJECT(LazyHolder, DataAsset, "Tests.Assets.LazyHolder")

public:
    AssetRef<TemplateAsset> level;
    void VisitFields(FieldVisitor& v) override {
        Super::VisitFields(v);
        Field(v, "level", level);
    }
};

class LazyReferenceTest : public ScratchRootTest {
protected:
    void SetUp() override {
        ScratchRootTest::SetUp();
        TypeRegistry::Register<LazyHolder>();
        Write("Prefabs/level.yaml", "template:\n  name: level\n");
    }
    void Hold(const std::string& value) {
        Write("Data/holder.yaml",
              "type: Tests.Assets.LazyHolder\nfields:\n  level: " + value + "\n");
    }
};

// The holder loads without its template; the first Get builds it, later ones answer from what
// the reference kept, and an unloaded template is loaded again rather than answered dangling.
TEST_F(LazyReferenceTest, TheTemplateLoadsOnFirstUseAndIsKept) {
    Hold("./Prefabs//level");
    auto* holder = Resources::Load<LazyHolder>("Data/holder");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->level.Path(), "Prefabs/level");
    EXPECT_FALSE(Resources::IsLoaded("Prefabs/level"));
    TemplateAsset* first = holder->level.Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, Resources::Load<TemplateAsset>("Prefabs/level"));
    EXPECT_EQ(holder->level.Get(), first);

    const ObjectId id = first->Id();
    Resources::Unload("Prefabs/level");
    TemplateAsset* again = holder->level.Get();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->Id(), id);
    EXPECT_EQ(again->Root()->Name(), "level");
}

// What cannot be used is said naming the holder's file and field: a missing or refused path as
// the holder loads, a broken file when the reference is first used (once), without a second
// report on later uses.
TEST_F(LazyReferenceTest, ProblemsAreSaidNamingTheHolderAtLoadOrAtFirstUse) {
    Write("Prefabs/broken.yaml", "template: [\n");
    Write("Prefabs/words.json", "{}\n");
    struct Case {
        const char* value;
        const char* atLoad;  // said as the holder loads, or nothing
        const char* atUse;   // said at the first Get, or nothing
    };
    const Case cases[] = {
        {"Prefabs/level", "", ""},
        {"~", "", ""},
        {"''", "", ""},
        {"Prefabs/none", "Data/holder.yaml: field 'level': resource 'Prefabs/none' not found", ""},
        {"../level",
         "Data/holder.yaml: field 'level': resource path '../level' leaves the "
         "resource root; refused",
         ""},
        {"Prefabs/words",
         "Data/holder.yaml: field 'level': resource 'Prefabs/words' is a .json file, which "
         "makes no Engine.TemplateAsset",
         ""},
        {"[a]", "Data/holder.yaml: field 'level': expected a resource path, found a list", ""},
        {"Prefabs/broken", "",
         "Data/holder.yaml: field 'level': resource 'Prefabs/broken' is of type "
         "Engine.TextAsset, not Engine.TemplateAsset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Resources::Clear();
        Hold(c.value);
        LogCapture loading;
        auto* holder = Resources::Load<LazyHolder>("Data/holder");
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(loading.Lines().size(), *c.atLoad != 0 ? 1u : 0u);
        if (*c.atLoad != 0) {
            EXPECT_TRUE(loading.Contains(c.atLoad));
            EXPECT_TRUE(holder->level.IsNull());
        }
        LogCapture using_;
        const bool got = holder->level.Get() != nullptr;
        EXPECT_EQ(got, std::string(c.value) == "Prefabs/level");
        if (*c.atUse != 0) {
            EXPECT_TRUE(using_.Contains(c.atUse));
            EXPECT_TRUE(using_.Contains("Prefabs/broken.yaml: not valid YAML"));
        } else {
            EXPECT_TRUE(using_.Lines().empty());
        }
        LogCapture later;
        holder->level.Get();
        EXPECT_TRUE(later.Lines().empty()) << "said once";
    }
}

// Written back, the reference is its path (or null) as it was read; a copy names the same file
// and loads it on its own first use.
TEST_F(LazyReferenceTest, WritingAndCopyingKeepThePath) {
    for (const char* value : {"Prefabs/level", "~"}) {
        SCOPED_TRACE(value);
        Resources::Clear();
        Hold(value);
        auto* holder = Resources::Load<LazyHolder>("Data/holder");
        ASSERT_NE(holder, nullptr);
        const YAML::Node written = Yaml::WriteDataAsset(*holder);
        EXPECT_EQ(Yaml::Emit(written["fields"]["level"]), std::string(value) + "\n");
        LazyHolder copy;
        CopyFields(*holder, copy);
        EXPECT_EQ(copy.level.Path(), holder->level.Path());
        EXPECT_EQ(copy.level.Get(), holder->level.Get());
    }
}

// Read ahead on a worker, the file is taken when the reference is first used; a loaded one is not
// read again.
TEST_F(LazyReferenceTest, PrefetchReadsTheFileAheadOnlyUntilItIsLoaded) {
    Hold("Prefabs/level");
    auto* holder = Resources::Load<LazyHolder>("Data/holder");
    ASSERT_NE(holder, nullptr);
    holder->level.Prefetch();
    EXPECT_TRUE(YamlPrefetch::Given("Prefabs/level.yaml"));
    ASSERT_NE(holder->level.Get(), nullptr);
    EXPECT_EQ(YamlPrefetch::Pending(), 0u) << "taken by the load";
    holder->level.Prefetch();
    EXPECT_EQ(YamlPrefetch::Pending(), 0u);
}

TEST_F(ResourcesTest, DataAssetsReadTheirFieldsThroughTheFieldList) {
    auto* level = Resources::Load<LevelInfo>("Levels/level.2");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->Name(), "level.2");
    EXPECT_EQ(level->number, 2);
    EXPECT_EQ(level->impact, Impact::Negative);
    EXPECT_EQ(level->tags, (std::vector<std::string>{"short", "easy"}));
    EXPECT_EQ(level->loadedCalls, 1);
    // Asset references resolve through the store, to the cached instances.
    EXPECT_EQ(level->scheme, Resources::Load<Scheme>("Schemes/scheme.day"));
    ASSERT_NE(level->level, nullptr);
    EXPECT_EQ(level->level, Resources::Load<TemplateAsset>("Prefabs/runner"));
    ASSERT_NE(level->level->Root(), nullptr);
    EXPECT_EQ(level->level->Root()->Name(), "runner");

    // Colours as lists (alpha kept) and as maps.
    const Scheme& scheme = *level->scheme;
    EXPECT_EQ(scheme.sky, Color(0.5f, 0.75f, 1.0f, 1.0f));
    EXPECT_EQ(scheme.fog, Color(0.25f, 0.5f, 0.75f, 0.5f));
    EXPECT_FLOAT_EQ(scheme.fogDensity, 0.02f);

    auto* settings = Resources::Load<AppSettings>("Settings/settings.application");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->rateLevel, 5);
    EXPECT_FLOAT_EQ(settings->finish.catchTime, 0.75f);
    EXPECT_EQ(settings->finish.candyTurnsCount, 4);
    EXPECT_EQ(settings->finish.candyInHandRotation, glm::vec3(10, 20, 30));
}

TEST_F(ResourcesTest, DataAssetsMayReferToEachOther) {
    auto* left = Resources::Load<Pair>("Pairs/left");
    ASSERT_NE(left, nullptr);
    auto* right = Resources::Load<Pair>("Pairs/right");
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(left->other, right);
    EXPECT_EQ(right->other, left);
    EXPECT_EQ(right->label, "right");
}

TEST_F(ResourcesTest, BadDataIsLoggedNamingTheFileAndField) {
    struct Case {
        const char* path;
        bool loads;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"Bad/unknown_type",
         false,
         {"Bad/unknown_type.yaml: unknown type 'Tests.Assets.NoSuchThing'"}},
        {"Bad/not_data",
         false,
         {"Bad/not_data.yaml: type 'Tests.Assets.Marker' is not a data asset type"}},
        {"Bad/not_template",
         false,
         {"Bad/not_template.yaml: 'template' must be a map describing the root object"}},
        {"Bad/wrong_kind",
         true,
         {"Bad/wrong_kind.yaml: field 'rateLevel': expected a whole number, found a list",
          "Bad/wrong_kind.yaml: field 'finish.candyTurnsCount': expected a whole number, found "
          "'many'"}},
        {"Bad/missing_asset",
         true,
         {"Bad/missing_asset.yaml: field 'scheme': resource 'Schemes/scheme.night' not found"}},
        {"Bad/wrong_asset_kind",
         true,
         {"Bad/wrong_asset_kind.yaml: field 'scheme': resource 'Settings/notes' is of type "
          "Engine.TextAsset, not Tests.Assets.Scheme"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        LogCapture log;
        Asset* asset = Resources::Load<Asset>(c.path);
        EXPECT_EQ(asset != nullptr, c.loads);
        std::vector<std::string> lines;
        for (const auto& line : log.Lines()) {
            lines.push_back(line.text);
        }
        EXPECT_EQ(lines, c.messages);
    }
    // Fields with bad values keep their defaults; the good ones around them are read.
    auto* wrong = Resources::Load<AppSettings>("Bad/wrong_kind");
    ASSERT_NE(wrong, nullptr);
    EXPECT_EQ(wrong->rateLevel, 0);
    EXPECT_EQ(wrong->finish.candyTurnsCount, 3);
    EXPECT_FLOAT_EQ(wrong->finish.catchTime, 2.5f);
    auto* missing = Resources::Load<LevelInfo>("Bad/missing_asset");
    EXPECT_EQ(missing->number, 4);
    EXPECT_EQ(missing->scheme, nullptr);
    // A failed load is not cached as anything.
    EXPECT_FALSE(Resources::IsLoaded("Bad/unknown_type"));

    // Text that is not valid YAML is still a text resource, with a warning.
    LogCapture log;
    auto* invalid = Resources::Load<TextAsset>("Bad/invalid");
    ASSERT_NE(invalid, nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    EXPECT_TRUE(log.Contains("Bad/invalid.yaml: not valid YAML"));
}

// A module adds a kind of file with a loader of its own.
class Shout final : public Asset {
    FLOSS_OBJECT(Shout, Asset, "Tests.Assets.Shout")

public:
    std::string words;
};

TEST_F(ResourcesTest, RegisteredLoadersAddKindsOfFiles) {
    Resources::RegisterLoader("shout", Shout::StaticType(), [](Resources::LoadRequest& request) {
        Shout& shout = request.Keep(std::make_unique<Shout>());
        shout.words = request.Path() + "!";
        return &shout;
    });
    // A root of its own, so the source tree stays as it is.
    const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                       ("floss-assets-test-" + std::to_string(::getpid()));
    struct Cleanup {
        std::filesystem::path dir;
        ~Cleanup() {
            Resources::Clear();
            std::filesystem::remove_all(dir);
        }
    } cleanup{root};
    std::filesystem::create_directories(root / "Sounds");
    std::ofstream(root / "Sounds" / "hello.shout") << "ignored";
    std::ofstream(root / "Sounds" / "both.shout") << "ignored";
    std::ofstream(root / "Sounds" / "both.txt") << "text";
    Resources::SetRoot(root);
    LogCapture log;
    auto* shout = Resources::Load<Shout>("Sounds/hello");
    ASSERT_NE(shout, nullptr);
    EXPECT_EQ(shout->words, "Sounds/hello!");
    EXPECT_EQ(shout->SourceFile(), "Sounds/hello.shout");
    // Registered kinds come after the built-in ones when files share a path.
    EXPECT_NE(Resources::Load<TextAsset>("Sounds/both"), nullptr);
    EXPECT_TRUE(log.Contains("using Sounds/both.txt"));
    EXPECT_EQ(PathsOf(Resources::LoadAll<Shout>("")), std::vector<std::string>{"Sounds/hello"});
}

}  // namespace
}  // namespace engine
