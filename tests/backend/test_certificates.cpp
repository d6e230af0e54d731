/*
 * Generates a fresh certificate authority and a server certificate signed by it, by running the
 * openssl command in a temporary folder. The constructor writes an extension file, then runs three
 * commands in order, each needing files left by the ones before. Success ends up in made, which
 * callers must check before they use the three paths.
 */
#include "test_certificates.h"

#include <QFile>
#include <QProcess>

namespace mivo::testing {
namespace {

// True only for a normal exit with code 0. A missing openssl program or a run longer than 30
// seconds also gives false, because waitForFinished then fails.
bool runOpenssl(const QString& folder, const QStringList& arguments) {
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    openssl.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    openssl.start(QStringLiteral("openssl"), arguments);
    return openssl.waitForFinished(30000) && openssl.exitStatus() == QProcess::NormalExit &&
           openssl.exitCode() == 0;
}

// The key is left without a passphrase by -nodes, so openssl does not stop to ask for one and the
// server can load it unattended.
QStringList keyOptions() {
    return {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
}

} // namespace

TestCertificates::TestCertificates() {
    const QString dir = folder.path();
    QFile extensions(folder.filePath(QStringLiteral("server.ext")));
    if (!extensions.open(QIODevice::WriteOnly))
        return;
    // The client compares the host it connects to with these names, so a test that uses another
    // host needs it added here.
    extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost,DNS:crm.proxy.test\n"
                     "basicConstraints=CA:FALSE\n"
                     "keyUsage=digitalSignature,keyEncipherment\n"
                     "extendedKeyUsage=serverAuth\n");
    extensions.close();

    // The && chain stops at the first failure. The last command signs server.csr with ca.pem and
    // ca.key, and takes the host names from server.ext, not from the request.
    made = runOpenssl(
               dir, QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + keyOptions() +
                        QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"),
                                    QStringLiteral("-out"), QStringLiteral("ca.pem"),
                                    QStringLiteral("-days"), QStringLiteral("2"),
                                    QStringLiteral("-subj"), QStringLiteral("/CN=Mivo Test CA")}) &&
           runOpenssl(dir,
                      QStringList{QStringLiteral("req")} + keyOptions() +
                          QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"),
                                      QStringLiteral("-out"), QStringLiteral("server.csr"),
                                      QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")}) &&
           runOpenssl(dir,
                      {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                       QStringLiteral("server.csr"), QStringLiteral("-CA"),
                       QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                       QStringLiteral("-CAcreateserial"), QStringLiteral("-out"),
                       QStringLiteral("server.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                       QStringLiteral("-extfile"), QStringLiteral("server.ext")});
    // Filled in even when a command failed, so a path here does not prove that its file exists.
    caCertificate = folder.filePath(QStringLiteral("ca.pem")).toStdString();
    serverCertificate = folder.filePath(QStringLiteral("server.pem")).toStdString();
    serverKey = folder.filePath(QStringLiteral("server.key")).toStdString();
}

} // namespace mivo::testing
