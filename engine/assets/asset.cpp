/*
 * Derives an asset's name from its path before the path is moved into the member.
 */
#include "engine/assets/asset.h"

namespace engine {

void Asset::SetSource(std::string path, std::string sourceFile) {
    const size_t slash = path.rfind('/');
    name_ = slash == std::string::npos ? path : path.substr(slash + 1);
    path_ = std::move(path);
    sourceFile_ = std::move(sourceFile);
}

}  // namespace engine
