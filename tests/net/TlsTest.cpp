/*
 * Tests the HTTP client's certificate checks against the development server running over https.
 * SetUp makes a temporary folder and a test CA inside it. Each test then calls serve with a
 * certificate from issue, and calls get to make a client that trusts a chosen CA file and request
 * /login on the server's port. get dereferences server, so serve must come first. A rejected
 * connection shows as status 0 with an error text. One test also checks the server's request log
 * to prove that nothing reached it.
 */
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "core/ServerSelection.h"
#include "net/BeastHttpClient.h"
#include "net/LoginClient.h"
#include "support/DevServer.h"
#include "support/TempDir.h"
#include "support/TestCa.h"

namespace talmire::net {
namespace {

using testsupport::DevServer;
using testsupport::TestCa;
using testsupport::TestCertificate;

// A test CA, and the development server over https with a certificate of the test's choice.
class TlsTest : public ::testing::Test {
protected:
    // A fatal failure here skips the test body. The CA is created inside the folder, so the folder
    // has to exist first.
    void SetUp() override {
        auto dir = testsupport::TempDir::create();
        ASSERT_TRUE(dir) << dir.error();
        folder.emplace(std::move(*dir));
        auto made = TestCa::create(folder->path());
        ASSERT_TRUE(made) << made.error();
        ca.emplace(std::move(*made));
    }

    // ASSERT_TRUE in this void helper only returns from the helper, so a failed start leaves
    // server unchanged. Assigning a new server destroys the earlier one, which lets one test serve
    // several certificates in turn.
    void serve(const TestCertificate& certificate) {
        auto started = DevServer::start({.certFile = certificate.certFile, .keyFile = certificate.keyFile});
        ASSERT_TRUE(started) << started.error();
        server = std::move(*started);
    }

    TestCertificate issue(std::string_view stem, std::string_view names, bool expired = false) {
        auto certificate = ca->issue(stem, names, expired);
        EXPECT_TRUE(certificate) << certificate.error();
        return certificate ? *certificate : TestCertificate{};
    }

    HttpResponse get(const std::string& caFile, const std::string& host = "127.0.0.1") {
        return makeHttpClient(caFile)->request({.url = "https://" + host + ":" + std::to_string(server->port()) + "/login"});
    }

    // Members are destroyed in reverse order: first the server, then the CA, then the folder that
    // holds their files.
    std::optional<testsupport::TempDir> folder;
    std::optional<TestCa> ca;
    std::unique_ptr<DevServer> server;
};

// The certificate lists both the address and the name, so both spellings of the host must pass.
// The login then runs its whole exchange with the same trust.
TEST_F(TlsTest, TrustedCertificateForTheHostIsAccepted) {
    serve(issue("server", "IP:127.0.0.1,DNS:localhost"));
    const auto byAddress = get(ca->caFile().string());
    EXPECT_EQ(byAddress.status, 200) << byAddress.error;
    const auto byName = get(ca->caFile().string(), "localhost");
    EXPECT_EQ(byName.status, 200) << byName.error;

    LoginClient login(makeHttpClient(ca->caFile().string()), {"custom", server->baseUrl(), server->baseUrl()}, nullptr);
    std::string password = "correct horse";
    EXPECT_EQ(login.login("ayla", password).code, LoginError::Ok);
}

// SSL_CERT_DIR is cleared so that the file named by SSL_CERT_FILE is the only source this test
// sets. The first request trusts the test CA through that file.
TEST_F(TlsTest, SystemStoreHonoursSslCertFile) {
    serve(issue("server", "IP:127.0.0.1"));
    unsetenv("SSL_CERT_DIR");
    setenv("SSL_CERT_FILE", ca->caFile().c_str(), 1);
    const auto trusted = get(systemCaFile());
    EXPECT_EQ(trusted.status, 200) << trusted.error;

    // Without it the test CA is unknown to the system store.
    setenv("SSL_CERT_FILE", (folder->path() / "missing.pem").c_str(), 1);
    const auto unknown = get(systemCaFile());
    EXPECT_EQ(unknown.status, 0);
    // This runs even after a failed EXPECT, since EXPECT is not fatal. Later tests therefore see
    // no test CA in the system store.
    unsetenv("SSL_CERT_FILE");
}

TEST_F(TlsTest, UntrustworthyCertificatesFailTheRequest) {
    auto other = TestCa::create(folder->path(), "Stranger CA");
    ASSERT_TRUE(other) << other.error();
    auto stranger = other->issue("stranger", "IP:127.0.0.1");
    ASSERT_TRUE(stranger) << stranger.error();
    struct Case {
        const char* name;
        TestCertificate certificate;
        const char* error;
    } cases[] = {
        {"wrong host", issue("elsewhere", "DNS:elsewhere.test,IP:127.0.0.2"),
         "TLS certificate rejected: it names another host"},
        {"unknown CA", *stranger, "TLS certificate rejected: unable to get local issuer certificate"},
        {"expired", issue("expired", "IP:127.0.0.1", true), "TLS certificate rejected: certificate has expired"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        serve(c.certificate);
        const auto response = get(ca->caFile().string());
        EXPECT_EQ(response.status, 0);
        EXPECT_EQ(response.error, c.error);
        // The log must be empty because the failed handshake stops the client before any HTTP
        // request is written.
        auto log = server->requests();
        ASSERT_TRUE(log) << log.error();
        EXPECT_TRUE(log->empty());  // nothing was sent to an unverified peer
        server.reset();
    }
}

// A missing file and a file without a PEM certificate each fail an https request, with an error
// that names the file and the cause. The plain http request at the end must not fail on the CA
// file.
TEST_F(TlsTest, UnreadableCaFileFailsOnlyHttpsRequests) {
    serve(issue("server", "IP:127.0.0.1"));
    const auto notPem = folder->path() / "not-a-ca.pem";
    {
        // The block closes the stream, so the text is flushed before the client reads the file.
        std::ofstream out(notPem);
        out << "plain text, no certificate\n";
    }
    const auto missing = (folder->path() / "missing.pem").string();
    struct Case {
        std::string file;
        std::string error;
    } cases[] = {
        {missing, "cannot load the CA file " + missing + ": No such file or directory"},
        {notPem.string(), "cannot load the CA file " + notPem.string() + ": no certificate or crl found"},
    };
    for (const auto& c : cases) {
        const auto response = get(c.file);
        EXPECT_EQ(response.status, 0);
        EXPECT_EQ(response.error, c.error);
    }
    const auto plain = makeHttpClient(missing)->request({.url = "http://127.0.0.1:" + std::to_string(server->port()) + "/"});
    // find returns npos when the phrase is absent. This therefore passes for any error that does
    // not begin with the CA message, including an empty error.
    EXPECT_NE(plain.error.find("cannot load the CA file"), 0u);
}

}  // namespace
}  // namespace talmire::net
