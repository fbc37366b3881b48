/*
 * Turns a call on a web API service into one HTTP request and checks the answer before the caller
 * gets it. Get, Put and Patch all go through Request, which adds the identity parameters, builds
 * the encoded address, sends it and returns a pending result. The transport's callback later
 * parses the body just to look for an API error, then hands over the original text or a failure.
 * Request puts the failures it finds into the pending result, so callers handle them in one place.
 * Calls share the static token, which Token scopes swap and SetParameters reads.
 */
#include "api/api.h"

#include <yaml-cpp/yaml.h>

#include <utility>

#include "api/api_settings.h"
#include "engine/app/application.h"
#include "engine/assets/yaml.h"
#include "engine/core/cut_text.h"
#include "engine/net/http.h"

namespace Quoriel::Api {

namespace {

// A message goes to the log and into error reports: a megabyte answer must not become a
// megabyte message.
std::string ResponseMessage(const std::string& uri, const std::string& content,
                            size_t contentLength) {
    return "API response cannot be processed.\nPlease review your request:\nRequested path: " +
           engine::CutText(uri, ResponseException::shownBytes) + "\nResponse content: " +
           engine::CutText(content, ResponseException::shownBytes, contentLength);
}

// The answer as an Api.Response; throws when the text is not YAML (JSON included) or is not a
// record of that shape. An empty answer has no error.
Api::Response ReadResponse(const std::string& body, const std::string& uri) {
    engine::ReadOptions options;
    options.source = "The answer of " + uri;
    options.strict = true;
    YAML::Node node;
    engine::Yaml::Parse(body, node, options);
    // A null node is let through because an empty body parses to one; a list or a bare word such
    // as OK is refused. Request's callback turns the error thrown here into a ResponseException.
    if (!node.IsNull() && !node.IsMap()) {
        throw engine::DataError(options.source + ": not a record");
    }
    Api::Response response;
    engine::Yaml::Read(node, response, options);
    return response;
}

}  // namespace

// The address must arrive masked, as it is kept and shown as given. Only the message is cut:
// Content() returns all the text passed in.
ResponseException::ResponseException(const std::string& uri, const std::string& content,
                                     size_t contentLength)
    : Exception(ResponseMessage(uri, content, contentLength)), uri_(uri), content_(content) {}

void Api::Response::VisitFields(engine::FieldVisitor& v) {
    // Read only: a reader without the member, or with a null one, leaves no error.
    Error read = error.value_or(Error{});
    // `error` changes only when the record is there: {"error": {"code": 5, "message": "no"}} sets
    // it, and an answer without that member leaves it empty, which Request takes as success.
    if (v.BeginRecord("error")) {
        read.VisitFields(v);
        v.EndRecord();
        error = std::move(read);
    }
}

std::string Api::basement() {
    const ApiSettings* settings = ApiSettings::Current();
    return settings != nullptr ? settings->domain : std::string();
}

const std::string& Api::package() {
    static const std::string value = engine::Application::PackageName();
    return value;
}

const std::string& Api::version() {
    static const std::string value = engine::Application::Version();
    return value;
}

// Scopes must end in the reverse order of their creation. With "a" set and then "b" inside it, the
// inner scope holds "a" and the outer one the token before; ending the outer first would let the
// inner bring "a" back for good.
Api::Token::Token(std::string value) : previous(std::exchange(Api::token, std::move(value))) {}

Api::Token::~Token() {
    Api::token = std::move(previous);
}

// Add appends rather than replaces, so a caller's own `mode` would be sent with both values, and a
// second call on the same collection doubles all five parameters.
NameValueCollection& Api::SetParameters(NameValueCollection& parameters) {
    parameters.Add("mode", mode);
    parameters.Add("token", token);
    parameters.Add("platform", platform);
    parameters.Add("version", version());
    parameters.Add("format", "json");
    return parameters;
}

NameValueCollection Api::SetParameters(std::optional<NameValueCollection> parameters) {
    NameValueCollection result = parameters ? std::move(*parameters) : NameValueCollection{};
    SetParameters(result);
    return result;
}

std::string Api::EscapeDataString(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Plain char may be signed, and a negative value would index outside kHex. UTF-8 text is
        // encoded byte by byte: the bytes C3 A9 become %C3%A9, and a space becomes %20.
        const auto b = static_cast<unsigned char>(c);
        const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                                (b >= '0' && b <= '9') || b == '-' || b == '.' || b == '_' ||
                                b == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        }
    }
    return out;
}

std::string Api::QueryString(const NameValueCollection& parameters) {
    std::string query;
    for (const NameValueCollection::Entry& entry : parameters.Entries()) {
        // A name with several values is repeated, once per value: a with 1 and 2 gives ?a=1&a=2. A
        // collection without values gives an empty string, with no lone question mark.
        for (const std::string& value : entry.values) {
            query += query.empty() ? '?' : '&';
            query += EscapeDataString(entry.name);
            query += '=';
            query += EscapeDataString(value);
        }
    }
    return query;
}

std::string Api::MaskToken(const std::string& uri) {
    std::string out = uri;
    const std::string key = "token=";
    size_t at = out.find('?');
    while (at != std::string::npos) {
        // A name is compared only right after ? or &, so a parameter such as mytoken is left
        // alone. The loop goes on to the last parameter, since a repeated token must be masked
        // each time.
        const size_t start = at + 1;
        const size_t end = out.find('&', start);
        if (out.compare(start, key.size(), key) == 0) {
            const size_t value = start + key.size();
            const size_t length = (end == std::string::npos ? out.size() : end) - value;
            if (length > 0) {
                out.replace(value, length, "***");
            }
        }
        // The search restarts from `start`, not `end`: the replacement may have changed the
        // length, as ?token=abcdef&x=1 becomes ?token=***&x=1, and `end` would then point past the
        // right place.
        at = out.find('&', start);
    }
    return out;
}

engine::Pending<std::string> Api::Request(std::string_view service, std::string_view path,
                                          std::optional<NameValueCollection> parameters,
                                          std::string_view methodName) {
    engine::Pending<std::string> pending;
    const ApiSettings* settings = ApiSettings::Current();
    if (settings == nullptr || settings->domain.empty()) {
        pending.Fail(std::make_exception_ptr(Exception(
            "The API domain is not set: the settings asset <b>settings.api</b> names none")));
        return pending;
    }
    // The token is copied into the query here, so a Token scope has to last only until Request
    // returns, not until the answer comes.
    const NameValueCollection query = SetParameters(std::move(parameters));
    // Only the parameters are percent-encoded. The service and path go in as given, so a caller
    // must pass a path that is already fit for an address.
    const std::string uri = std::string(protocol) + std::string(service) + "." + settings->domain +
                            "/" + std::string(path) + QueryString(query);
    // Messages and the callback use this masked copy; the address with the real token goes only to
    // the transport.
    const std::string shown = MaskToken(uri);
    if (!engine::Http::IsValidUrl(uri)) {
        pending.Fail(std::make_exception_ptr(
            Exception("The address <b>" + engine::CutText(shown, ResponseException::shownBytes) +
                      "</b> is not an absolute https address")));
        return pending;
    }
    if (uri.size() > engine::Http::maxUrlBytes) {
        // A server refuses it with an answer that reads as anything but the reason.
        pending.Fail(std::make_exception_ptr(
            Exception("The address <b>" + engine::CutText(shown, ResponseException::shownBytes) +
                      "</b> is longer than the <b>" + std::to_string(engine::Http::maxUrlBytes) +
                      "</b> bytes a server takes")));
        return pending;
    }

    engine::HttpOptions options;
    options.caBundlePath = settings->caBundlePath;
    options.timeout = settings->timeout;
    // The callback runs after this function may have returned, so it captures the pending result
    // and the masked address by value, and nothing from the settings.
    const engine::HttpRequestId id = engine::Http::Send(
        methodName, uri, options, [pending, shown](engine::HttpResponse& response) {
            // An answer cut at the bound could not be read whole.
            if (!response.received || response.BodyCut()) {
                // The full length goes along so that the message can tell how much there was
                // beyond the part received.
                pending.Fail(std::make_exception_ptr(
                    ResponseException(shown, response.body, response.length)));
                return;
            }
            Response answer;
            try {
                answer = ReadResponse(response.body, shown);
            } catch (const std::exception&) {
                pending.Fail(std::make_exception_ptr(ResponseException(shown, response.body)));
                return;
            }
            // A readable answer can still be a refusal by the API. Only the error's message is
            // passed on; its code is dropped.
            if (answer.error) {
                pending.Fail(std::make_exception_ptr(RequestException(answer.error->message)));
                return;
            }
            // The caller gets the raw text, not the parsed record, because each call reads its own
            // fields from it, as the exception report does with its id.
            pending.Resolve(std::move(response.body));
        });
    // A null id is treated as a request that did not start. Without this failure the caller could
    // wait for an answer that never comes.
    if (id.IsNull()) {
        pending.Fail(std::make_exception_ptr(ResponseException(shown, "")));
    }
    return pending;
}

engine::Pending<std::string> Api::Get(std::string_view service, std::string_view method,
                                      std::optional<NameValueCollection> parameters) {
    return Request(service, method, std::move(parameters), "GET");
}

engine::Pending<std::string> Api::Put(std::string_view service, std::string_view method,
                                      std::optional<NameValueCollection> parameters) {
    return Request(service, method, std::move(parameters), "PUT");
}

engine::Pending<std::string> Api::Patch(std::string_view service, std::string_view method,
                                        std::optional<NameValueCollection> parameters) {
    return Request(service, method, std::move(parameters), "PATCH");
}

}  // namespace Quoriel::Api
