#include "services/prompt.h"

namespace Quoriel {

void Prompt::SetResponse(std::string_view text) {
    response = text;
    responded = true;
}

}  // namespace Quoriel
