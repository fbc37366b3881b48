#pragma once

#include <filesystem>
#include <string_view>

namespace fuzz {

// A private directory for the files a target writes, removed when the process ends.
const std::filesystem::path& ScratchDir();

// Replaces `name` in the scratch directory with `bytes`.
std::filesystem::path WriteScratch(std::string_view name, std::string_view bytes);

}  // namespace fuzz
