#include "servicecertificates.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

namespace NSandbox {

namespace {

int const kOpensslTimeoutMs = 30000;

QStringList const kKey = { "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes" };

QStringList authority(QString const& a_name, QString const& a_key, QString const& a_certificate)
{
    return QStringList { "req", "-x509" } + kKey
        + QStringList { "-keyout", a_key, "-out", a_certificate, "-days", "2", "-subj", "/CN=" + a_name, "-addext",
              "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign" };
}

} // namespace

CServiceCertificates::CServiceCertificates()
{
    if (!m_folder.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    QFile extensions(path("server.ext"));
    if (!extensions.open(QIODevice::WriteOnly)
        || extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                            "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n")
            < 0) {
        m_error = QStringLiteral("cannot write server.ext");
        return;
    }
    extensions.close();
    bool const made = run(authority("Zyl sandbox CA", "ca.key", "ca.pem"))
        && run(authority("Unrelated CA", "other-ca.key", "other-ca.pem"))
        && run(QStringList { "req" } + kKey
            + QStringList { "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=localhost" })
        && run({ "x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
            "server.pem", "-days", "2", "-extfile", "server.ext" });
    if (made && (serverCertificate().isNull() || serverKey().isNull()))
        m_error = QStringLiteral("the server certificate or key does not load");
}

QString CServiceCertificates::path(char const* a_name) const
{
    return m_folder.filePath(QString::fromLatin1(a_name));
}

bool CServiceCertificates::run(QStringList const& a_arguments)
{
    QProcess openssl;
    openssl.setWorkingDirectory(m_folder.path());
    openssl.start(QStringLiteral("openssl"), a_arguments);
    if (!openssl.waitForFinished(kOpensslTimeoutMs) || openssl.exitStatus() != QProcess::NormalExit
        || openssl.exitCode() != 0) {
        m_error = QStringLiteral("openssl %1: %2")
                      .arg(a_arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(openssl.readAllStandardError()));
        return false;
    }
    return true;
}

QSslCertificate CServiceCertificates::serverCertificate() const
{
    QFile file(path("server.pem"));
    return file.open(QIODevice::ReadOnly) ? QSslCertificate(&file, QSsl::Pem) : QSslCertificate();
}

QSslKey CServiceCertificates::serverKey() const
{
    QFile file(path("server.key"));
    return file.open(QIODevice::ReadOnly) ? QSslKey(&file, QSsl::Ec, QSsl::Pem) : QSslKey();
}

CServiceCertificates const& CServiceCertificates::shared()
{
    static CServiceCertificates const certificates;
    return certificates;
}

} // namespace NSandbox
