#include "services/prompt.h"

#include "frame/events.h"

namespace Quoriel {

void Prompt::SetResponse(std::string_view text) {
    response = text;
    responded = true;
}

void Prompt::Install() {
    Events::promptResponseHook = &Prompt::SetResponse;
}

}  // namespace Quoriel
