#pragma once

#include <string>
#include <string_view>

namespace Quoriel::Application::Boot {

// The screen a boot that stopped leaves in the window instead of the preloader: what stopped it
// and a button that quits. Built from the engine's UI in code, so a damaged UI template cannot
// keep it from showing.
void ShowFailureScreen(const std::string& message);

// `text` broken at spaces (or inside a word longer than a line) into lines of at most `width`
// characters; its own line breaks are kept.
std::string WrapLines(std::string_view text, size_t width);

}  // namespace Quoriel::Application::Boot
