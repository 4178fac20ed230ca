#pragma once

#include <QIODevice>

namespace NAccountsPlugins {

// A read-only sequential device over another that passes on no more bytes
// than it was allowed since: a stream reader on it pauses there, inside one
// long text as well, and reads on once more is allowed. The source must
// outlive it, be open for reading and tell its end by atEnd().
class CAllowanceDevice : public QIODevice
{
public:
    explicit CAllowanceDevice(QIODevice& a_source);

    // What may be read from now on, in place of what was left.
    void allow(qint64 a_bytes) { m_allowance = a_bytes; }

    bool isSequential() const override { return true; }
    // A read the source gave less than it was allowed leaves no more to come.
    bool atEnd() const override { return m_sourceShort || m_source.atEnd(); }

protected:
    qint64 readData(char* a_data, qint64 a_size) override;
    qint64 writeData(char const* a_data, qint64 a_size) override;

private:
    QIODevice& m_source;
    qint64 m_allowance = 0;
    bool m_sourceShort = false;
};

} // namespace NAccountsPlugins
