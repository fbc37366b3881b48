/*
 * Makes a throwaway certificate authority and a server certificate signed by it, and runs an HTTPS
 * server with them on a loopback port. TestCertificates comes first: it writes PEM files, whose
 * paths the server's constructor loads. Start then binds a port, serves from a thread of its own
 * and returns the port, and the destructor stops the server and joins that thread. Setup failures
 * that are detected surface as std::runtime_error.
 */
#include "support/https_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace floss_test {

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(std::string("test certificates: ") + what);
    }
}

// Builds the extension from OpenSSL's text form. The context names issuer and subject because
// values such as "hash" and "keyid" are computed from those certificates, so the public key has to
// be set before this is called.
void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    Check(ext != nullptr, "extension");
    // X509_add_ext stores a copy at the end of the list (-1), so the original is still ours to
    // free.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A certificate for `key`, signed by `issuerKey` (itself when the issuer is null).
X509* MakeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey,
                      long serial, const std::vector<std::string>& hosts) {
    X509* cert = X509_new();
    // Version numbers count from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    // Validity starts an hour in the past, so that a small clock difference does not make the
    // certificate "not yet valid", and ends a day from now.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // Without an issuer the certificate signs itself, and its issuer name is its own subject; that
    // is why the subject is filled in before this point.
    X509* signer = issuer != nullptr ? issuer : cert;
    X509_set_issuer_name(cert, X509_get_subject_name(signer));
    AddExtension(cert, signer, NID_subject_key_identifier, "hash");
    if (issuer == nullptr) {
        AddExtension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        // Copied from the issuer's subject key identifier, so the authority's certificate must
        // already carry one; the call above the branch adds it.
        AddExtension(cert, signer, NID_authority_key_identifier, "keyid");
        AddExtension(cert, signer, NID_basic_constraints, "CA:FALSE");
        std::string names;
        for (const std::string& host : hosts) {
            // Builds one comma-separated list: hosts a.test and b.test give
            // "DNS:a.test,DNS:b.test".
            names += (names.empty() ? "DNS:" : ",DNS:") + host;
        }
        AddExtension(cert, signer, NID_subject_alt_name, names);
    }
    // Signing comes last because the signature covers all the fields and extensions set above.
    // X509_sign returns the signature's length, so success is a positive number, not just 1.
    Check(X509_sign(cert, issuerKey != nullptr ? issuerKey : key, EVP_sha256()) > 0, "signature");
    return cert;
}

void WriteCertificate(const std::string& path, X509* cert) {
    FILE* f = std::fopen(path.c_str(), "w");
    Check(f != nullptr && PEM_write_X509(f, cert) == 1, "write certificate");
    std::fclose(f);
}

void WriteKey(const std::string& path, EVP_PKEY* key) {
    FILE* f = std::fopen(path.c_str(), "w");
    // No cipher and no passphrase: the key is stored unencrypted, so the server can load it
    // without a prompt.
    Check(f != nullptr && PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
          "write key");
    std::fclose(f);
}

}  // namespace

TestCertificates::TestCertificates(const std::filesystem::path& dir,
                                   const std::vector<std::string>& hosts) {
    std::filesystem::create_directories(dir);
    authority_ = (dir / "authority.pem").string();
    certificate_ = (dir / "server.pem").string();
    key_ = (dir / "server.key").string();

    EVP_PKEY* caKey = EVP_EC_gen("P-256");
    EVP_PKEY* serverKey = EVP_EC_gen("P-256");
    Check(caKey != nullptr && serverKey != nullptr, "keys");
    X509* ca = MakeCertificate(caKey, "Floss Run test authority", nullptr, nullptr, 1, {});
    // The first host also becomes the common name, so the list must not be empty. The authority is
    // made first because its name, key identifier and private key go into this certificate, and
    // the serial differs from the authority's own.
    X509* server = MakeCertificate(serverKey, hosts.front().c_str(), ca, caKey, 2, hosts);
    // Three files are written: the authority for clients to trust, and the certificate and key for
    // the server. The authority's private key stays in memory and is freed below.
    WriteCertificate(authority_, ca);
    WriteCertificate(certificate_, server);
    WriteKey(key_, serverKey);
    X509_free(server);
    X509_free(ca);
    EVP_PKEY_free(serverKey);
    EVP_PKEY_free(caKey);
}

LoopbackHttpsServer::LoopbackHttpsServer(const TestCertificates& certificates)
    : server_(certificates.CertificatePath().c_str(), certificates.KeyPath().c_str()) {
    if (!server_.is_valid()) {
        throw std::runtime_error("the test server could not load its certificate");
    }
    // One request per connection: an idle kept-alive connection would hold one of the
    // server's few threads while other clients wait to connect.
    server_.set_keep_alive_max_count(1);
    // Enough threads for the requests a test holds open, whatever the machine's core count.
    server_.new_task_queue = [] { return new httplib::ThreadPool(32); };
    // The library calls this when it creates its socket, during the bind in Start. Keeping the
    // descriptor is what lets Start call listen on it again with a longer queue.
    server_.set_socket_options([this](socket_t socket) {
        socket_ = socket;
        int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
}

LoopbackHttpsServer::~LoopbackHttpsServer() {
    // The stop has to come before the join, since the thread stays in listen_after_bind until
    // then. If Start was never called there is no thread to join.
    server_.stop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

int LoopbackHttpsServer::Start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        throw std::runtime_error("the test server could not bind a loopback port");
    }
    // The library listens with a queue of five; a burst of clients would see their connections
    // dropped and retried a second later.
    ::listen(socket_, 256);
    // The socket listens from the bind on: connections wait in its queue until the thread
    // accepts them.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Stopping a server that has not started running yet would not stop it.
    for (int i = 0; i < 5000 && !server_.is_running(); ++i) {
        // Polls once a millisecond, for about five seconds at most.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return port_;
}

// Binding to port 0 lets the system choose a free port, which getsockname reads back before the
// socket is closed. The socket never listens, so the number suits tests that need a connection to
// fail.
int UnusedLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // The port is stored in network byte order and is turned into the host's order for the caller.
    return ntohs(address.sin_port);
}

}  // namespace floss_test
