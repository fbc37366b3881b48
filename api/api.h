#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "api/name_value_collection.h"
#include "appframe/exception.h"
#include "engine/core/fields.h"
#include "engine/core/pending.h"

namespace Quoriel::Api {

// The API's own error: its message is the one the server gave.
class RequestException : public Exception {
public:
    using Exception::Exception;
};

// An answer that could not be had or read. The address in the message has the token's value
// masked, since the message goes to the log. The message shows at most `shownBytes` of the
// address and of the content, saying where each was cut; `contentLength` is the length of the
// whole body when `content` is only its beginning.
class ResponseException : public Exception {
public:
    static constexpr size_t shownBytes = 2000;

    ResponseException(const std::string& uri, const std::string& content, size_t contentLength = 0);
    const std::string& Uri() const { return uri_; }
    const std::string& Content() const { return content_; }

private:
    std::string uri_;
    std::string content_;
};

// The client of the studio's web API: one HTTPS request per call to
// https://<service>.<domain>/<path>?<query>, the answer read as text and checked for the API's
// error. Every call completes later, on the main thread.
class Api {
public:
    static constexpr const char* protocol = "https://";
    static constexpr const char* mode = "production";
    static constexpr const char* platform = "android";

    // The access token every request carries; empty at start.
    static inline std::string token{};

    // The API domain, from the settings asset; empty when there is none.
    static std::string basement();
    // The application's package name and version, taken on first use.
    static const std::string& package();
    static const std::string& version();

    struct Error {
        int32_t code = 0;
        std::string message;
        void VisitFields(engine::FieldVisitor& v) {
            engine::Field(v, "code", code);
            engine::Field(v, "message", message);
        }
    };
    struct Response {
        std::optional<Error> error;
        void VisitFields(engine::FieldVisitor& v);
    };

    // Sets `token` while it lives and gives back the one before when destroyed, so that a
    // scope inside another leaves the outer token in force.
    class Token {
    public:
        explicit Token(std::string value);
        ~Token();
        Token(const Token&) = delete;
        Token& operator=(const Token&) = delete;
        // Does nothing: the token stays in force until the object is destroyed.
        void Dispose() {}

    private:
        std::string previous;
    };

    static engine::Pending<std::string> Request(std::string_view service, std::string_view path,
                                                std::optional<NameValueCollection> parameters,
                                                std::string_view methodName);
    static engine::Pending<std::string> Get(std::string_view service, std::string_view method,
                                            std::optional<NameValueCollection> parameters);
    static engine::Pending<std::string> Put(std::string_view service, std::string_view method,
                                            std::optional<NameValueCollection> parameters);
    static engine::Pending<std::string> Patch(std::string_view service, std::string_view method,
                                              std::optional<NameValueCollection> parameters);

    // Appends the identity parameters to the caller's collection and returns it.
    static NameValueCollection& SetParameters(NameValueCollection& parameters);
    static NameValueCollection SetParameters(std::optional<NameValueCollection> parameters);

    // "?" and the pairs "name=value", each part percent-encoded, joined with "&".
    static std::string QueryString(const NameValueCollection& parameters);
    // Percent-encodes everything but letters, digits and "-._~".
    static std::string EscapeDataString(std::string_view text);
    // `uri` with the value of its token parameter masked, for messages.
    static std::string MaskToken(const std::string& uri);
};

}  // namespace Quoriel::Api
