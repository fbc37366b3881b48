#include "engine/assets/asset_watcher.h"

#include <set>

#include "engine/assets/asset.h"
#include "engine/assets/resources.h"
#include "engine/core/log.h"

namespace engine {

int AssetWatcher::Poll() {
    problems_.clear();
    if (const AssetSource& source = Resources::Source(); !source.CanChange()) {
        if (!refused_) {
            Log::Warning("{}: its files cannot change while the game runs; assets are not watched",
                         source.Location().string());
            refused_ = true;
        }
        seen_.clear();
        return 0;
    }
    refused_ = false;
    int reloaded = 0;
    std::set<std::string> present;
    // Reloading may load assets the new values name; the list is taken first.
    for (Asset* asset : Resources::Loaded()) {
        auto* data = dynamic_cast<DataAsset*>(asset);
        if (data == nullptr || data->SourceFile().empty()) {
            continue;
        }
        const std::string path = data->Path();
        present.insert(path);
        FileStamp stamp;
        if (!Resources::Source().Stamp(data->SourceFile(), stamp)) {
            continue;  // gone for a moment (an editor saving it): looked at again next time
        }
        auto [it, added] = seen_.try_emplace(path, stamp);
        if (added || it->second == stamp) {
            continue;
        }
        it->second = stamp;
        std::string error;
        if (!Resources::Reload(*data, error)) {
            Log::Error("{}; the last good values are kept", error);
            problems_.push_back(std::move(error));
            continue;
        }
        Log::Info("{}: edited, read again", data->SourceFile());
        ++reloaded;
        data->OnEdited();
    }
    // An asset unloaded and loaded again is a new one: its file is remembered afresh.
    std::erase_if(seen_, [&](const auto& entry) { return present.count(entry.first) == 0; });
    return reloaded;
}

void AssetWatcher::Advance(float unscaledDeltaTime) {
    elapsed_ += unscaledDeltaTime;
    if (elapsed_ >= interval_) {
        elapsed_ = 0.0f;
        Poll();
    }
}

}  // namespace engine
