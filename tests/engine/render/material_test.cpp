/*
 * Checks where a material's values come from and who shares them. The MaterialTest cases cover one
 * material: loading from a file, writing and reading back, shader defaults, keywords, and the
 * globals kept by Shader. The RendererMaterialsTest cases put materials into a MeshRenderer's
 * slots and check its two ways to vary them: an instance, which replaces the shared material in
 * its slot, and a property block, which leaves the material as it is.
 */
#include <gtest/gtest.h>

#include "engine/assets/yaml.h"
#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"
#include "render_test_support.h"

namespace engine {
namespace {

using MaterialTest = testing::RenderTest;

TEST_F(MaterialTest, LoadsShaderQueueKeywordsAndEveryKindOfValueFromItsFile) {
    Material* red = Resources::Load<Material>("Materials/red");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->ShaderName(), "Floss/Lit");
    // The raw -1 means the material sets no queue of its own; RenderQueue() resolves it through
    // the shader. The glass material below sets 3000 and gets exactly that.
    EXPECT_EQ(red->RawRenderQueue(), -1);
    EXPECT_EQ(red->RenderQueue(), RenderQueue::Geometry);  // the shader's
    EXPECT_TRUE(red->IsKeywordEnabled("QUORIEL_LINEAR_FOG"));
    EXPECT_TRUE(red->IsKeywordEnabled("LIGHT_MODE_TOON"));
    EXPECT_FALSE(red->IsKeywordEnabled("LIGHT_MODE_UNLIT"));
    EXPECT_EQ(red->GetColor("_BaseColor"), Color(1, 0, 0, 1));
    EXPECT_EQ(red->MainColor(), Color(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(red->GetFloat("_Exposure"), 0.75f);
    EXPECT_EQ(red->GetVector("_UVScroll"), glm::vec4(0, 1, 0, 0));
    auto* map = dynamic_cast<Texture2D*>(red->GetTexture("_BaseMap"));
    ASSERT_NE(map, nullptr);
    // Comparing pointers, not contents: loading the same path again must give the one shared
    // texture.
    EXPECT_EQ(map, Resources::Load<Texture2D>("Textures/checker"));
    // Absent values read as zero; an unset main colour is white.
    EXPECT_EQ(red->GetColor("_Missing"), Color(0, 0, 0, 0));
    EXPECT_EQ(Material().MainColor(), Color::White());

    Material* glass = Resources::Load<Material>("Materials/glass");
    ASSERT_NE(glass, nullptr);
    EXPECT_EQ(glass->RenderQueue(), 3000);
}

TEST_F(MaterialTest, FieldListWritesAndReadsBackTheSameMaterial) {
    Material* red = Resources::Load<Material>("Materials/red");
    ASSERT_NE(red, nullptr);
    const YAML::Node written = Yaml::Write(*red);
    // Starts as a default material, so whatever matches afterwards was carried by the written
    // node.
    Material copy;
    ASSERT_TRUE(Yaml::Read(written, copy));
    EXPECT_EQ(copy.ShaderName(), red->ShaderName());
    EXPECT_EQ(copy.Properties(), red->Properties());
    EXPECT_EQ(copy.ShaderKeywords(), red->ShaderKeywords());
    // A reader without a field leaves that part alone.
    ASSERT_TRUE(Yaml::ReadText("renderQueue: 2450", copy));
    EXPECT_EQ(copy.RenderQueue(), 2450);
    EXPECT_EQ(copy.Properties(), red->Properties());
}

// What a level's environment captures from a skybox material before changing it (and writes back
// at the end) must be the values the sky is drawn with, set or not.
TEST_F(MaterialTest, UnsetPropertiesReadAsTheShadersDefaults) {
    // Nothing is set on this material, so the three reads below fall through to the shader.
    // Setting _Exposure then hides its default of 1.
    Material sky(Shader::kSkybox);
    EXPECT_EQ(sky.GetColor("_Tint"), Color(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_FLOAT_EQ(sky.GetFloat("_Exposure"), 1.0f);
    EXPECT_FLOAT_EQ(sky.GetFloat("_Rotation"), 0.0f);
    sky.SetFloat("_Exposure", 0.5f);
    EXPECT_FLOAT_EQ(sky.GetFloat("_Exposure"), 0.5f);
    Material lit;
    EXPECT_EQ(lit.GetVector("_BaseMap_ST"), glm::vec4(1, 1, 0, 0));
    EXPECT_EQ(lit.GetColor("_Tint"), Color(0, 0, 0, 0));  // not a property of this shader
    // HasProperty answers for values set on the material itself, so it is false here although the
    // main colour still reads as white.
    EXPECT_FALSE(lit.HasProperty("_BaseColor"));
    EXPECT_EQ(lit.MainColor(), Color::White());
}

TEST_F(MaterialTest, KeywordsAndValuesChangeInPlace) {
    Material m;
    m.EnableKeyword("A");
    m.EnableKeyword("A");
    m.SetKeyword("B", true);
    // Enabling A twice keeps one entry, so the single disable below removes it entirely.
    EXPECT_EQ(m.ShaderKeywords(), (std::vector<std::string>{"A", "B"}));
    m.SetKeyword("A", false);
    EXPECT_EQ(m.ShaderKeywords(), (std::vector<std::string>{"B"}));
    m.SetColor("_Tint", Color(0.1f, 0.2f, 0.3f, 0.4f));
    m.SetFloat("_Tint", 2.0f);  // the same name takes the new kind
    EXPECT_FLOAT_EQ(m.GetFloat("_Tint"), 2.0f);
    // A name holds one value of one kind. The float replaced the colour, which now reads as
    // absent, and the entry count stays at 1.
    EXPECT_EQ(m.GetColor("_Tint"), Color(0, 0, 0, 0));
    EXPECT_EQ(m.Properties().Entries().size(), 1u);
}

// The fixture owns both materials, while the renderer lives in the active scene and is only
// pointed to. The shared material is green, so a test that turns a copy red can tell the two
// apart.
class RendererMaterialsTest : public testing::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        shared = Material::Create();
        shared->SetColor("_BaseColor", Color(0, 1, 0, 1));
        other = Material::Create();
        renderer = &ActiveScene().CreateObject("box").AddComponent<MeshRenderer>();
    }
    std::unique_ptr<Material> shared;
    std::unique_ptr<Material> other;
    MeshRenderer* renderer = nullptr;
};

// Follows one slot through an instance's life: copied from the shared material on the first
// request, returned again on later ones, destroyed when the slot is given something else.
TEST_F(RendererMaterialsTest, AnInstanceIsMadeOnRequestAndLeavesTheSharedMaterialAlone) {
    renderer->SetSharedMaterial(shared.get());
    EXPECT_FALSE(renderer->HasInstance(0));
    Material* own = renderer->GetMaterial();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared.get());
    EXPECT_TRUE(renderer->HasInstance(0));
    EXPECT_EQ(own->MainColor(), Color(0, 1, 0, 1));  // a copy of the values
    own->SetColor("_BaseColor", Color(1, 0, 0, 1));
    EXPECT_EQ(shared->MainColor(), Color(0, 1, 0, 1));
    EXPECT_EQ(renderer->GetMaterial(), own);     // made once
    EXPECT_EQ(renderer->SharedMaterial(), own);  // the slot draws the instance now

    // Another renderer sharing the material keeps the shared one.
    auto& second = ActiveScene().CreateObject("second").AddComponent<MeshRenderer>();
    second.SetSharedMaterial(shared.get());
    EXPECT_EQ(second.SharedMaterial(), shared.get());

    // Giving the slot another material drops the instance.
    const Weak<Material> instance(own);
    // The renderer owns the instance, so this call destroys it and leaves "own" dangling. Only the
    // weak reference may be asked about it afterwards.
    renderer->SetSharedMaterial(other.get());
    EXPECT_FALSE(instance);
    EXPECT_EQ(renderer->SharedMaterial(), other.get());
    EXPECT_FALSE(renderer->HasInstance(0));
    // Giving it its own instance again keeps it.
    Material* again = renderer->GetMaterial();
    // The slot already owns the material it is handed. Dropping the old instance before looking at
    // the new one would destroy the very material being set.
    renderer->SetSharedMaterial(again);
    EXPECT_EQ(renderer->GetMaterial(), again);
}

TEST_F(RendererMaterialsTest, InstancesArePerSlot) {
    Material* slots[] = {shared.get(), nullptr, other.get()};
    renderer->SetSharedMaterials(slots);
    EXPECT_EQ(renderer->MaterialCount(), 3);
    // Only slot 2 is asked for, so slot 0 must still hold the shared material.
    Material* third = renderer->GetMaterial(2);
    EXPECT_FALSE(renderer->HasInstance(0));
    EXPECT_EQ(renderer->GetMaterial(1), nullptr);  // nothing to copy
    // An index past the last slot gives null, like an empty slot.
    EXPECT_EQ(renderer->GetMaterial(5), nullptr);
    // Makes the instances still lacking: slot 0 gets one, slot 1 stays null and slot 2 keeps the
    // one made above.
    const auto& all = renderer->GetMaterials();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_TRUE(renderer->HasInstance(0));
    EXPECT_EQ(all[2], third);
    EXPECT_EQ(renderer->SharedMaterials(), all);
}

TEST_F(RendererMaterialsTest, PropertyBlocksAreCopiedPerRendererAndPerSlot) {
    Material* slots[] = {shared.get(), other.get()};
    renderer->SetSharedMaterials(slots);
    MaterialPropertyBlock block;
    block.SetColor("_BaseColor", Color(1, 0, 0, 1));
    // Without a slot number the block belongs to the whole renderer; the next one, set with 1, is
    // kept apart for that slot. Reusing one block object for both shows that each call takes a
    // copy.
    renderer->SetPropertyBlock(block);
    block.SetColor("_BaseColor", Color(0, 0, 1, 1));
    renderer->SetPropertyBlock(block, 1);
    block.SetFloat("_Late", 1.0f);  // the renderer has its own copies

    MaterialPropertyBlock out;
    renderer->GetPropertyBlock(out);
    EXPECT_EQ(out.GetColor("_BaseColor"), Color(1, 0, 0, 1));
    EXPECT_FALSE(out.HasProperty("_Late"));
    renderer->GetPropertyBlock(out, 1);
    EXPECT_EQ(out.GetColor("_BaseColor"), Color(0, 0, 1, 1));
    // Slot 0 has no block of its own. The call must empty "out", which still holds slot 1's blue,
    // and must not fall back to the renderer's red.
    renderer->GetPropertyBlock(out, 0);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_NE(renderer->RendererBlock(), nullptr);
    EXPECT_EQ(renderer->SlotBlock(0), nullptr);
    EXPECT_NE(renderer->SlotBlock(1), nullptr);
    // Blocks never touch the materials.
    EXPECT_EQ(shared->MainColor(), Color(0, 1, 0, 1));
    EXPECT_FALSE(renderer->HasInstance(0));

    // Empty blocks clear.
    renderer->SetPropertyBlock(MaterialPropertyBlock());
    renderer->SetPropertyBlock(MaterialPropertyBlock(), 1);
    EXPECT_FALSE(renderer->HasPropertyBlock());
    // A block for a slot the renderer does not have is refused.
    LogCapture log;
    // The block still holds values, so the refusal is about the slot and not about emptiness. The
    // slot count stays at 2: setting a block does not add slots.
    renderer->SetPropertyBlock(block, 3);
    EXPECT_EQ(renderer->MaterialCount(), 2);
    EXPECT_EQ(renderer->SlotBlock(3), nullptr);
    EXPECT_TRUE(log.Contains("material slot 3 does not exist (it has 2)"));
    // Slot -1 means every slot.
    renderer->SetPropertyBlock(block, -1);
    // The renderer's block was cleared above, so this one can only come from the call with -1.
    EXPECT_NE(renderer->RendererBlock(), nullptr);
}

// These values belong to Shader and not to a material, so they are set and read without one.
TEST_F(MaterialTest, GlobalsAndGlobalKeywords) {
    Shader::SetGlobalVector("_GlobalLinearFogStart", {1, 2, 3, 0});
    Shader::SetGlobalColor("_GlobalLinearFogColor", Color(0.5f, 0.5f, 0.5f, 1));
    Shader::SetGlobalFloat("_FogPower", 2.4f);
    EXPECT_EQ(Shader::GetGlobalVector("_GlobalLinearFogStart"), glm::vec4(1, 2, 3, 0));
    EXPECT_EQ(Shader::GetGlobalColor("_GlobalLinearFogColor"), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_FogPower"), 2.4f);
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_Unset"), 0.0f);
    Shader::EnableKeyword("QUORIEL_LINEAR_FOG_GLOBAL");
    Shader::EnableKeyword("QUORIEL_LINEAR_FOG_GLOBAL");
    EXPECT_TRUE(Shader::IsKeywordEnabled("QUORIEL_LINEAR_FOG_GLOBAL"));
    // The keyword enabled twice counts once. The exact count also needs every global keyword to be
    // off when the test starts.
    EXPECT_EQ(Shader::GlobalKeywords().size(), 1u);
    Shader::DisableKeyword("QUORIEL_LINEAR_FOG_GLOBAL");
    EXPECT_FALSE(Shader::IsKeywordEnabled("QUORIEL_LINEAR_FOG_GLOBAL"));
    // An id stands for a name: asking again gives the same id, another name gives another, and the
    // id leads back to its name.
    EXPECT_EQ(Shader::PropertyToID("_FogPower"), Shader::PropertyToID("_FogPower"));
    EXPECT_NE(Shader::PropertyToID("_FogPower"), Shader::PropertyToID("_Exposure"));
    EXPECT_EQ(Shader::PropertyName(Shader::PropertyToID("_Exposure")), "_Exposure");
}

}  // namespace
}  // namespace engine
