// The remote-parameter overwrite of the game's application settings: any text either
// overwrites members or is refused with the framework's own error, and a refused text changes
// nothing before the member it stopped at.

#include <string>

#include "appframe/exception.h"
#include "fuzz/fuzz_support.h"
#include "game/settings/application_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    Quoriel::Application::Settings::Application settings;
    try {
        settings.FromJsonOverwrite(fuzz::Text(data, size));
    } catch (const Quoriel::Exception&) {
    }
    return 0;
}
