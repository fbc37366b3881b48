/*
 * Covers two ways of giving a renderer's material slots their own property values. The helper
 * collects values in one block and hands that block to a list of renderers. The holder records
 * every override and replays the records into one block per slot. The checks mostly read the block
 * back from the renderer, so they test what would be drawn with and not just what a component
 * remembers. Loading from templates and switching material keywords are tested at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "appframe/exception.h"
#include "engine/assets/templates.h"
#include "engine/assets/yaml.h"
#include "engine/core/instantiate.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_types.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "game/effects/material_property_block_helper.h"
#include "game/effects/material_property_holder.h"
#include "game/types.h"
#include "support/scene_fixture.h"

namespace Quoriel {
namespace {

using Application::Entities::MaterialPropertyBlockHelper;
using engine::Color;
using engine::Color32;
using engine::MaterialPropertyBlock;

class MaterialPropertyTest : public engine::testing::SceneTest {
protected:
    // A renderer drawing `slots` shared materials.
    engine::MeshRenderer& MakeRenderer(int slots, const char* name = "renderer") {
        auto& r = ActiveScene().CreateObject(name).AddComponent<engine::MeshRenderer>();
        std::vector<engine::Material*> list;
        for (int i = 0; i < slots; ++i) {
            // The pointers lead into the fixture's three materials, so `slots` may be at most 3.
            // Renderers made in one test share these materials, which the fixture owns.
            list.push_back(&materials_[static_cast<size_t>(i)]);
        }
        r.SetSharedMaterials(list);
        return r;
    }
    // Reads into a fresh block on each call, so nothing from an earlier read can slip into a
    // check.
    static MaterialPropertyBlock SlotBlock(const engine::Renderer& r, int slot) {
        MaterialPropertyBlock b;
        r.GetPropertyBlock(b, slot);
        return b;
    }

    engine::Material materials_[3];
    engine::Texture2D texture_{2, 2, Color::White()};
};

TEST_F(MaterialPropertyTest, HelperKeepsEveryValueInItsOneBlockAndAppliesItToEachRenderer) {
    auto& first = MakeRenderer(2, "first");
    auto& second = MakeRenderer(2, "second");
    auto& gone = MakeRenderer(1, "gone");
    auto& helper = ActiveScene().CreateObject("helper").AddComponent<MaterialPropertyBlockHelper>();
    // The renderer that gets destroyed sits between two live ones, so the checks on `second` show
    // that the loop passes over the dead entry and goes on.
    helper.renderers = {first, gone, second};
    ActiveScene().DestroyImmediate(gone.Owner());
    EXPECT_EQ(helper.Block(), nullptr) << "the block is made on first use";

    // The bytes become fractions of 255: 255 gives 1, 51 gives 51 / 255 = 0.2, and the alpha left
    // out counts as 255, giving 1.
    helper.SetColor(Color32(255, 0, 51), MaterialPropertyBlockHelper::ColorTypes::Base, 0);
    const MaterialPropertyBlock* block = helper.Block();
    helper.SetTexture(&texture_, 1);
    EXPECT_EQ(helper.Block(), block) << "one block for every call";

    const Color expected(1, 0, 0.2f, 1);
    EXPECT_EQ(block->GetColor("_BaseColor"), expected);
    EXPECT_EQ(block->GetTexture("_BaseMap"), &texture_);
    // The texture call gave slot 1 the colour set before it, too; slot 0 kept the colour only.
    EXPECT_EQ(SlotBlock(second, 1).GetColor("_BaseColor"), expected);
    EXPECT_EQ(SlotBlock(second, 1).GetTexture("_BaseMap"), &texture_);
    // Slot 0 was last written before the texture entered the block. A renderer keeps the values it
    // was given, and later changes to the helper's block do not reach it until the next apply.
    EXPECT_EQ(SlotBlock(second, 0).GetTexture("_BaseMap"), nullptr);
    EXPECT_EQ(SlotBlock(first, 0).GetColor("_BaseColor"), expected);

    // This overload writes to the one renderer passed in but still uses the shared block. Slot 0
    // of `first` therefore also receives the texture that was set earlier for slot 1.
    helper.SetColor(first, Color32(0, 0, 0, 0), MaterialPropertyBlockHelper::ColorTypes::Final, 0);
    EXPECT_EQ(SlotBlock(first, 0).GetColor("_FinalColor"), Color(0, 0, 0, 0));
    EXPECT_EQ(SlotBlock(first, 0).GetTexture("_BaseMap"), &texture_);
}

TEST_F(MaterialPropertyTest, ColorPropertyNamesAndEightBitConversion) {
    using CT = MaterialPropertyBlockHelper::ColorTypes;
    EXPECT_EQ(MaterialPropertyBlockHelper::GetColorPropertyName(CT::Base), "_BaseColor");
    EXPECT_EQ(MaterialPropertyBlockHelper::GetColorPropertyName(CT::Final), "_FinalColor");
    // Values outside the two enumerators give an empty name and do not throw.
    EXPECT_EQ(MaterialPropertyBlockHelper::GetColorPropertyName(static_cast<CT>(2)), "");
    EXPECT_EQ(MaterialPropertyBlockHelper::GetColorPropertyName(static_cast<CT>(-1)), "");

    struct Case {
        float in;
        uint8_t out;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Inputs are clamped to 0..1, scaled by 255 and rounded to the nearest: 0.5 gives 127.5 and so
    // 128, and 0.999 gives 254.7 and so 255, where cutting off would give 254. NaN passes through
    // no ordinary clamp reliably, so its result of 0 is pinned here.
    for (Case c : {Case{0.0f, 0}, Case{1.0f, 255}, Case{1.7f, 255}, Case{-0.3f, 0}, Case{nan, 0},
                   Case{0.5f, 128}, Case{0.2f, 51}, Case{0.999f, 255}}) {
        EXPECT_EQ(engine::ToColor32(Color(c.in, c.in, c.in, c.in)),
                  Color32(c.out, c.out, c.out, c.out))
            << c.in;
    }
}

TEST_F(MaterialPropertyTest, HolderRecordsEveryOverrideAndRebuildsWithTheLaterValueWinning) {
    auto& r = MakeRenderer(3);
    const int color = engine::Shader::PropertyToID("_Color");
    const int gloss = engine::Shader::PropertyToID("_Gloss");

    // No property name is passed: the colour goes to "_Color", as the reads below show.
    Renderer_MPB::SetColor(r, Color(1, 0, 0, 1), 1);
    Renderer_MPB::SetColor(r, Color(0, 1, 0, 1), 1);
    Renderer_MPB::SetFloat(r, "_Gloss", 0.5f, -1);  // every slot
    MaterialPropertyHolder* holder = r.Owner().GetComponent<MaterialPropertyHolder>();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(&Renderer_MPB::GetDataHolder(r), holder) << "added once";
    // Two colours and one float make three records. The float for slot -1 is stored once, not once
    // per slot.
    EXPECT_EQ(holder->codeSet.size(), 3u) << "both colours are kept";
    ASSERT_EQ(holder->mpb_perMaterial.size(), 3u);
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_FLOAT_EQ(SlotBlock(r, slot).GetFloat("_Gloss"), 0.5f) << slot;
    }
    EXPECT_EQ(SlotBlock(r, 1).GetColor("_Color"), Color(0, 1, 0, 1));
    EXPECT_FALSE(SlotBlock(r, 0).HasProperty("_Color"));

    // Authored entries are replayed first, so run-time ones win over them.
    holder->editorSet.push_back({color, Color(0, 0, 1, 1), 1});
    holder->editorSet.push_back({gloss, 0.9f, 2});
    // Entries pushed straight into the list reach no block until this rebuild. Slot 1 then gets
    // blue, red and green in turn and ends green; slot 2 gets gloss 0.9 and then 0.5.
    holder->ResetMPB();
    EXPECT_EQ(SlotBlock(r, 1).GetColor("_Color"), Color(0, 1, 0, 1));
    EXPECT_FLOAT_EQ(SlotBlock(r, 2).GetFloat("_Gloss"), 0.5f);
    EXPECT_EQ(holder->codeSet.size(), 3u) << "a rebuild never shortens the lists";

    // The append writes over the current block, so 0.9 replaces 0.5 for now. The rebuild order
    // checked above would put the run-time 0.5 on top again.
    holder->AppendEditor({gloss, 0.9f, 2});
    EXPECT_FLOAT_EQ(SlotBlock(r, 2).GetFloat("_Gloss"), 0.9f) << "an append shows at once";

    // The texture goes to "_MainTex" here, while the helper above writes its texture to
    // "_BaseMap".
    Renderer_MPB::SetTexture(r, &texture_, 0);
    Renderer_MPB::SetFinalColor(r, Color(0.5f, 0.5f, 0.5f, 1), 0);
    Renderer_MPB::SetVector(r, "_Offset", glm::vec4(1, 2, 3, 4), 0);
    EXPECT_EQ(SlotBlock(r, 0).GetTexture("_MainTex"), &texture_);
    EXPECT_EQ(SlotBlock(r, 0).GetColor("_FinalColor"), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(SlotBlock(r, 0).GetVector("_Offset"), glm::vec4(1, 2, 3, 4));
}

TEST_F(MaterialPropertyTest, HolderRejectsMissingSlotsAndObjectsWithoutRenderer) {
    auto& r = MakeRenderer(2);
    Renderer_MPB::SetColor(r, Color(1, 1, 1, 1), 0);
    // With two slots the accepted indices are 0, 1 and -1 for all of them. 2 is one past the end
    // and -2 is just below the special value.
    EXPECT_THROW(Renderer_MPB::SetColor(r, Color(1, 0, 0, 1), 2), Exception);
    EXPECT_THROW(Renderer_MPB::SetColor(r, Color(1, 0, 0, 1), -2), Exception);
    auto* holder = r.Owner().GetComponent<MaterialPropertyHolder>();
    // The slot has to be checked before the record is stored; otherwise each later rebuild would
    // meet the bad index again.
    EXPECT_EQ(holder->codeSet.size(), 1u) << "a refused override is not recorded";
    EXPECT_NO_THROW(holder->ResetMPB());

    // A renderer given more slots gets a new set of blocks on the next rebuild.
    r.SetSharedMaterials(
        std::vector<engine::Material*>{&materials_[0], &materials_[1], &materials_[2]});
    holder->ResetMPB();
    EXPECT_EQ(holder->mpb_perMaterial.size(), 3u);
    EXPECT_EQ(SlotBlock(r, 0).GetColor("_Color"), Color(1, 1, 1, 1));

    auto& bare = ActiveScene().CreateObject("bare").AddComponent<MaterialPropertyHolder>();
    // Even -1, which names no particular slot, is refused when the object has no renderer, and
    // again nothing is recorded.
    EXPECT_THROW(bare.AppendCode({0, 1.0f, -1}), Exception);
    EXPECT_TRUE(bare.codeSet.empty());
}

// Templates carry the helper's renderers and the holder's authored overrides, which are stored
// by property name because numeric ids only hold within one run.
TEST_F(MaterialPropertyTest, TemplatesCarryRenderersAndAuthoredOverridesByName) {
    // Both registrations come before the build, because the template names its components by
    // registered type name.
    engine::RegisterRenderTypes();
    Application::RegisterGameTypes();
    YAML::Node node;
    ASSERT_TRUE(engine::Yaml::Parse(R"(
name: Layer
components:
  - type: Engine.MeshRenderer
    id: 2
  - type: Quoriel.Application.Entities.MaterialPropertyBlockHelper
    fields: {renderers: [{ref: 2}]}
  - type: Quoriel.MaterialPropertyHolder
    fields:
      editorSet:
        - {propType: 2, property: _Gloss, materialIndex: -1, fVal: 0.25}
)",
                                    node));
    engine::ReadOptions strict;
    strict.strict = true;
    engine::SceneObject* tree = engine::Templates::Build(node, strict);
    ASSERT_NE(tree, nullptr);
    // The copy must point at its own parts: the reference to id 2 has to lead to the copied
    // renderer, not to the one in `tree`.
    engine::SceneObject& copy = engine::Instantiate(*tree);
    auto* renderer = copy.GetComponent<engine::MeshRenderer>();
    auto* helper = copy.GetComponent<MaterialPropertyBlockHelper>();
    auto* holder = copy.GetComponent<MaterialPropertyHolder>();
    ASSERT_NE(helper, nullptr);
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(helper->renderers.size(), 1u);
    EXPECT_EQ(helper->renderers[0].Get(), renderer) << "the copy's own renderer";
    ASSERT_EQ(holder->editorSet.size(), 1u);
    // The id is looked up from the name in the template, so the check compares it with this run's
    // id and not with a fixed number.
    EXPECT_EQ(holder->editorSet[0].id, engine::Shader::PropertyToID("_Gloss"));

    const std::string text = engine::Yaml::ToText(*holder);
    EXPECT_NE(text.find("_Gloss"), std::string::npos) << text;
    engine::DestroyImmediate(copy);
    engine::DestroyImmediate(*tree);
}

// The keyword is switched on first, so that finding it off at the end proves the second call did
// something.
TEST_F(MaterialPropertyTest, KeywordSwitch) {
    engine::Material m;
    Material_Keywords::UpdateKeyword(m, "QUORIEL_LINEAR_FOG", true);
    EXPECT_TRUE(m.IsKeywordEnabled("QUORIEL_LINEAR_FOG"));
    Material_Keywords::UpdateKeyword(m, "QUORIEL_LINEAR_FOG", false);
    EXPECT_FALSE(m.IsKeywordEnabled("QUORIEL_LINEAR_FOG"));
}

}  // namespace
}  // namespace Quoriel
