#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/fields.h"
#include "engine/core/pending.h"

namespace Quoriel::Api {

// The paths of the exception-report resource.
struct Methods {
    static constexpr const char* service = "exceptions";
    static constexpr const char* put = "";  // the service root: creates a report
    static constexpr const char* comment = "comment";
};

struct CreateResponse {
    int32_t id = 0;  // the server's id of the new report
    void VisitFields(engine::FieldVisitor& v) { engine::Field(v, "id", id); }
};

// Error reports filed with the web API: create one from an error's text and trace, then comment
// on it by id.
class Exceptions {
public:
    static engine::Pending<CreateResponse> Create(std::string_view condition,
                                                  std::string_view stackTrace);
    static engine::Pending<std::string> Update(int32_t id, std::string_view comment);

    // Where the build id sent with each report comes from: the build information. The source
    // throws when there is none, and the create call then fails before anything is sent.
    using BuildIdSource = std::function<int32_t()>;
    static void SetBuildIdSource(BuildIdSource source);
};

}  // namespace Quoriel::Api
