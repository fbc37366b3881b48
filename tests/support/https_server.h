#pragma once

#include <httplib.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace floss_test {

// A certificate authority and server certificates made at run time, written as PEM files.
class TestCertificates {
public:
    // Makes a new authority in `dir` (created) and a certificate it signs for `hosts`.
    TestCertificates(const std::filesystem::path& dir, const std::vector<std::string>& hosts);

    const std::string& AuthorityPath() const { return authority_; }  // the CA, for clients
    const std::string& CertificatePath() const { return certificate_; }
    const std::string& KeyPath() const { return key_; }

private:
    std::string authority_;
    std::string certificate_;
    std::string key_;
};

// An HTTPS server on 127.0.0.1 and a port of its own, serving from its own thread until it is
// destroyed. Add the handlers before Start.
class LoopbackHttpsServer {
public:
    LoopbackHttpsServer(const TestCertificates& certificates);
    ~LoopbackHttpsServer();
    LoopbackHttpsServer(const LoopbackHttpsServer&) = delete;
    LoopbackHttpsServer& operator=(const LoopbackHttpsServer&) = delete;

    httplib::SSLServer& Server() { return server_; }
    // Binds a free port and starts serving; returns the port.
    int Start();
    int Port() const { return port_; }

private:
    httplib::SSLServer server_;
    std::thread thread_;
    int port_ = -1;
    socket_t socket_ = INVALID_SOCKET;
};

// A loopback port nothing listens on (bound, then closed).
int UnusedLoopbackPort();

}  // namespace floss_test
