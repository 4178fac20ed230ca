#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTemporaryDir>

namespace NSandbox {

// Made with openssl at run time, in a folder of their own: a CA, a server
// certificate it signed for 127.0.0.1 and localhost, and a second CA that
// signed nothing. Nothing of it is kept.
class CServiceCertificates
{
public:
    CServiceCertificates();

    // Empty when every file was made; otherwise what failed.
    QString error() const { return m_error; }

    QString caFile() const { return path("ca.pem"); }
    QString otherCaFile() const { return path("other-ca.pem"); }
    QSslCertificate serverCertificate() const;
    QSslKey serverKey() const;

    // One set per process: making them takes a moment.
    static CServiceCertificates const& shared();

private:
    QString path(char const* a_name) const;
    bool run(QStringList const& a_arguments);

    QTemporaryDir m_folder;
    QString m_error;
};

} // namespace NSandbox
