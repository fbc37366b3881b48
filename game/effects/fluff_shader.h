#pragma once

namespace Quoriel::Effects {

// The candy-floss shell's program, "Floss/Fluff": two fluff colours in noisy fibres, a soft
// see-through rim, _BaseColor, _BaseMap, _FluffScale, _RimPower, _Softness, _FinalColor and the
// linear fog; lit per vertex and blended (transparent queue). Register it with the renderer once
// at start-up, before the first frame draws a candy (RegisterGameTypes does).
struct FluffShader {
    static constexpr char name[] = "Floss/Fluff";
    // The two fluff colours, as the candy's materials and property blocks name them.
    static constexpr char primaryColor[] = "Color_c97d19116e3241d894c530e054f82775";
    static constexpr char secondaryColor[] = "Color_673f1d79dc11465e87fad4b1024ef6d9";

    // Registering again replaces the program with the same one.
    static void Register();
};

}  // namespace Quoriel::Effects
