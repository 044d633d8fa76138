#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace talmire::testsupport {

struct TestCertificate {
    std::filesystem::path certFile;  // PEM
    std::filesystem::path keyFile;   // PEM, unencrypted
};

// A throw-away certificate authority made with the openssl command in `folder` (which the
// caller owns, typically a TempDir). Keys are P-256.
class TestCa {
public:
    static std::expected<TestCa, std::string> create(const std::filesystem::path& folder,
                                                     std::string_view name = "Talmire Test CA");

    // The CA certificate, to trust in a client.
    const std::filesystem::path& caFile() const { return certFile; }

    // A server certificate for the subject alternative names `altNames` (openssl syntax, for
    // example "IP:127.0.0.1,DNS:localhost"). `expired` gives one whose validity has ended.
    std::expected<TestCertificate, std::string> issue(std::string_view stem, std::string_view altNames,
                                                      bool expired = false) const;

private:
    TestCa(std::filesystem::path folder, std::filesystem::path certFile, std::filesystem::path keyFile)
        : folder(std::move(folder)), certFile(std::move(certFile)), keyFile(std::move(keyFile)) {}

    std::filesystem::path folder;
    std::filesystem::path certFile;
    std::filesystem::path keyFile;
};

}  // namespace talmire::testsupport
