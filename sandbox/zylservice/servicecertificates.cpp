/*
 * Runs the openssl command line to make a small set of test certificates in one folder, and loads
 * the server's pair from there. Both constructors end in make() unless a given folder already
 * holds a usable set. Failures do not throw: they leave a text in m_error, so error() has to be
 * asked before the files are relied on.
 */
#include "servicecertificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

namespace NSandbox {

namespace {

int const kOpensslTimeoutMs = 30000;

// "-nodes" leaves the key without a passphrase, so that serverKey() can load it without one.
QStringList const kKey = { "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes" };

QStringList authority(QString const& a_name, QString const& a_key, QString const& a_certificate, QString const& a_days)
{
    return QStringList { "req", "-x509" } + kKey
        + QStringList { "-keyout", a_key, "-out", a_certificate, "-days", a_days, "-subj", "/CN=" + a_name, "-addext",
              "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign" };
}

} // namespace

// m_folder is initialised from m_temporary, which therefore has to stay declared before it in the
// class.
CServiceCertificates::CServiceCertificates()
    : m_folder(m_temporary.path())
{
    if (!m_temporary.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    make(QStringLiteral("2"));
}

CServiceCertificates::CServiceCertificates(QString const& a_folder)
    : m_folder(a_folder)
{
    if (!QDir().mkpath(m_folder)) {
        m_error = QStringLiteral("cannot make ") + m_folder;
        return;
    }
    // Loading the pair, not just finding the files, decides on reuse. If any of the three fails,
    // make() writes the whole set anew, the CA included, and clients that trusted the old CA need
    // the new one.
    if (QFile::exists(caFile()) && !serverCertificate().isNull() && !serverKey().isNull())
        return;
    make(QStringLiteral("3650"));
}

void CServiceCertificates::make(QString const& a_days)
{
    QFile extensions(path("server.ext"));
    if (!extensions.open(QIODevice::WriteOnly)
        || extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                            "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n")
            < 0) {
        m_error = QStringLiteral("cannot write server.ext");
        return;
    }
    extensions.close();
    // The order matters: the last command signs server.csr with ca.key, so both must exist by
    // then. && stops at the first failure, whose message run() has left in m_error.
    bool const made = run(authority("Zyl sandbox CA", "ca.key", "ca.pem", a_days))
        && run(authority("Unrelated CA", "other-ca.key", "other-ca.pem", a_days))
        && run(QStringList { "req" } + kKey
            + QStringList { "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=localhost" })
        && run({ "x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
            "server.pem", "-days", a_days, "-extfile", "server.ext" });
    // Checked only if all commands succeeded, so that an earlier error text is not overwritten.
    if (made && (serverCertificate().isNull() || serverKey().isNull()))
        m_error = QStringLiteral("the server certificate or key does not load");
}

QString CServiceCertificates::path(char const* a_name) const
{
    return QDir(m_folder).filePath(QString::fromLatin1(a_name));
}

bool CServiceCertificates::run(QStringList const& a_arguments)
{
    QProcess openssl;
    // Lets the commands name their files without a path.
    openssl.setWorkingDirectory(m_folder);
    openssl.start(QStringLiteral("openssl"), a_arguments);
    // waitForFinished() is also false when openssl could not be started, so a missing program ends
    // up here as well as one that takes over 30 seconds.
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
    // The algorithm has to match the "ec" of kKey; another kind of key would load as null.
    return file.open(QIODevice::ReadOnly) ? QSslKey(&file, QSsl::Ec, QSsl::Pem) : QSslKey();
}

CServiceCertificates const& CServiceCertificates::shared()
{
    // Made at the first call, and only once even if several threads call together.
    static CServiceCertificates const certificates;
    return certificates;
}

} // namespace NSandbox
