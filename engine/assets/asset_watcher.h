#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/assets/asset_source.h"

namespace engine {

class DataAsset;

// Live editing: notices that the file of a loaded data asset changed, reads it again into the
// same asset and tells the asset through OnEdited. An edit that cannot be taken (not YAML, a
// value of the wrong kind or out of its range) is logged naming the file and the field, and the
// asset keeps its last good values until the file changes again.
//
// Polls modification times on the main thread: no thread, no platform notifications, so a test
// steps it with Poll and the app with Advance. Files stay unseen until their asset is loaded; the
// first poll that sees one only remembers it. Files are stamped through the resource store's
// source; one whose files cannot change (an archive, the Android package) is not watched, which
// the first poll says once.
class AssetWatcher {
public:
    static constexpr float kDefaultInterval = 1.0f;

    explicit AssetWatcher(float interval = kDefaultInterval) : interval_(interval) {}

    // Checks every loaded data asset's file now; the number of assets read again.
    int Poll();
    // Counts real (unscaled) time and polls once `interval` has passed.
    void Advance(float unscaledDeltaTime);

    // What the last poll found it could not take, one message per file.
    const std::vector<std::string>& Problems() const { return problems_; }

private:
    float interval_;
    float elapsed_ = 0.0f;
    bool refused_ = false;                   // said that the current source cannot change
    std::map<std::string, FileStamp> seen_;  // by resource path
    std::vector<std::string> problems_;
};

}  // namespace engine
