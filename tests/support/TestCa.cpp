/*
 * Makes certificates for TLS tests by running the openssl command line through runProgram. create
 * writes a self-signed CA certificate and key into a folder, and issue then writes a key, a
 * signing request and an extension file per server certificate next to them and signs it with that
 * CA. Every file name comes from a stem, so a repeated stem overwrites the earlier files.
 */
#include "support/TestCa.h"

#include <atomic>
#include <fstream>
#include <random>

#include "support/ChildProcess.h"

namespace talmire::testsupport {

namespace {

std::string uniqueStem(std::string_view name) {
    std::string stem;
    // Each character that is not a letter or digit becomes '-', so "Test CA 1" gives "Test-CA-1".
    for (const char c : name) stem += (std::isalnum(static_cast<unsigned char>(c)) ? c : '-');
    return stem;
}

std::string serialNumber() {
    static std::atomic<unsigned> counter{1};
    std::random_device random;
    // A random part of up to six digits followed by a per-process counter, so two certificates
    // from one run never share a serial; for example 52817 and 3 give "528173".
    return std::to_string(random() % 1'000'000u) + std::to_string(counter++);
}

}  // namespace

std::expected<TestCa, std::string> TestCa::create(const std::filesystem::path& folder, std::string_view name) {
    const std::string stem = uniqueStem(name);
    auto cert = folder / (stem + ".pem");
    auto key = folder / (stem + ".key");
    // A self-signed P-256 certificate with an unencrypted key, valid for two days and marked as a
    // CA that may sign certificates.
    auto made = runProgram({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                            "-nodes", "-keyout", key.string(), "-out", cert.string(), "-days", "2", "-subj",
                            "/CN=" + std::string(name), "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                            "keyUsage=critical,keyCertSign,cRLSign"});
    if (!made) return std::unexpected("cannot make the test CA: " + made.error());
    return TestCa(folder, std::move(cert), std::move(key));
}

std::expected<TestCertificate, std::string> TestCa::issue(std::string_view stem, std::string_view altNames,
                                                          bool expired) const {
    const auto base = folder / std::string(stem);
    TestCertificate result{base.string() + ".pem", base.string() + ".key"};
    const std::string request = base.string() + ".csr";
    const std::string extensions = base.string() + ".ext";
    {
        // The file is closed at the end of this block, before openssl reads it; a failed write
        // shows in the stream's state.
        std::ofstream file(extensions);
        file << "subjectAltName=" << altNames << "\n"
             << "basicConstraints=CA:FALSE\n"
             << "keyUsage=critical,digitalSignature\n"
             << "extendedKeyUsage=serverAuth\n";
        if (!file) return std::unexpected("cannot write " + extensions);
    }
    // Makes a new key and a signing request for it; the names the client checks come from
    // subjectAltName in the extension file, not from this subject.
    auto requested = runProgram({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                 "-nodes", "-keyout", result.keyFile.string(), "-out", request, "-subj",
                                 "/CN=talmire-test-server"});
    if (!requested) return std::unexpected("cannot make a certificate request: " + requested.error());
    // A negative validity puts the end before the start, which is now: already expired.
    auto signed_ = runProgram({"openssl", "x509", "-req", "-in", request, "-CA", certFile.string(), "-CAkey",
                               keyFile.string(), "-set_serial", serialNumber(), "-days", expired ? "-1" : "2",
                               "-extfile", extensions, "-out", result.certFile.string()});
    if (!signed_) return std::unexpected("cannot sign a certificate: " + signed_.error());
    return result;
}

}  // namespace talmire::testsupport
