#include "api/exceptions.h"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>

#include "api/api.h"
#include "engine/assets/json.h"
#include "engine/core/cut_text.h"
#include "framework/device/device.h"

namespace Quoriel::Api {

namespace {

// The report travels in the query, where a server takes about 8 KB and percent-encoding may
// triple a text: what is longer is cut, saying so, rather than refused on the way.
constexpr size_t kConditionBytes = 800;
constexpr size_t kTraceBytes = 1500;
constexpr size_t kCommentBytes = 2000;

// The build id the build wrote into "Settings/build"; without it the call fails with the
// build information's own message.
int32_t BuildInformationId() {
    return Build::GetInfo().id;
}

Exceptions::BuildIdSource& BuildId() {
    static Exceptions::BuildIdSource source = &BuildInformationId;
    return source;
}

// The create call's answer: a JSON object with an integer id.
CreateResponse ReadCreateResponse(const std::string& text) {
    engine::ReadOptions options;
    options.source = "The answer of the exception report";
    options.strict = true;
    nlohmann::ordered_json json;
    try {
        engine::Json::Parse(text, json, options);
        if (!json.is_object() || !json.contains("id")) {
            throw engine::DataError(options.source + ": no id in " +
                                    engine::CutText(text, ResponseException::shownBytes));
        }
        CreateResponse response;
        engine::Json::Read(json, response, options);
        return response;
    } catch (const engine::DataError& e) {
        throw Exception(e.what());
    }
}

}  // namespace

void Exceptions::SetBuildIdSource(BuildIdSource source) {
    // An empty source restores the build information, so BuildId() can be called without a test
    // for an empty function.
    BuildId() = source ? std::move(source) : BuildIdSource(&BuildInformationId);
}

engine::Pending<CreateResponse> Exceptions::Create(std::string_view condition,
                                                   std::string_view stackTrace) {
    engine::Pending<CreateResponse> result;
    NameValueCollection parameters;
    try {
        parameters.Add("build", std::to_string(BuildId()()));
    } catch (...) {
        result.Fail(std::current_exception());
        return result;
    }
    parameters.Add("condition", engine::CutText(condition, kConditionBytes));
    parameters.Add("trace", engine::CutText(stackTrace, kTraceBytes));
    Api::Put(Methods::service, Methods::put, std::move(parameters))
        .Then([result](const engine::Pending<std::string>& answer) {
            if (answer.Failed()) {
                result.Fail(answer.Error());
                return;
            }
            try {
                result.Resolve(ReadCreateResponse(answer.Get()));
            } catch (...) {
                result.Fail(std::current_exception());
            }
        });
    return result;
}

engine::Pending<std::string> Exceptions::Update(int32_t id, std::string_view comment) {
    NameValueCollection parameters;
    parameters.Add("id", std::to_string(id));
    parameters.Add("comment", engine::CutText(comment, kCommentBytes));
    return Api::Patch(Methods::service, Methods::comment, std::move(parameters));
}

}  // namespace Quoriel::Api
