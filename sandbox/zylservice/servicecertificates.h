#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTemporaryDir>

namespace NSandbox {

// Made with openssl at run time: a CA, a server certificate it signed for
// 127.0.0.1 and localhost, and a second CA that signed nothing. In a
// temporary folder of their own, of which nothing is kept; or in a given
// folder, where those already there are used again.
class CServiceCertificates
{
public:
    CServiceCertificates();
    explicit CServiceCertificates(QString const& a_folder);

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
    void make(QString const& a_days);

    QTemporaryDir m_temporary;
    QString m_folder;
    QString m_error;
};

} // namespace NSandbox
