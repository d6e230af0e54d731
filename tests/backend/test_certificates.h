#pragma once

#include <QTemporaryDir>

#include <string>

namespace mivo::testing {

// A throwaway certificate authority and a server certificate it signed for 127.0.0.1,
// localhost and crm.proxy.test (a name only the test proxy resolves),
// made with the openssl command in a temporary folder.
struct TestCertificates {
    QTemporaryDir folder;
    std::string caCertificate;
    std::string serverCertificate;
    std::string serverKey;
    bool made = false;

    TestCertificates();
};

} // namespace mivo::testing
