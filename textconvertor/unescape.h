#pragma once

#include <QString>

namespace textconvertor {

// Decodes the character references of one text run.
class UnEscape
{
public:
    explicit UnEscape(QString const& a_source);

    void convert();
    QString const& result() const { return m_result; }

    // Decodes the reference whose "&" was just consumed; on failure the
    // position goes back behind the "&" and the answer is "&".
    QString parseEntity();

private:
    QString m_source;
    QString m_result;
    int m_position = 0;
};

// The decoded form of one text run.
QString unescaped(QString const& a_run);

} // namespace textconvertor
