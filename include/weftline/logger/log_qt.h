#pragma once

#include <QDebug>
#include <QString>

#include <ostream>

namespace mlog {

void write_qstring(std::wostream& a_stream, QString const& a_text);

// Writes a Qt value as Qt's debug stream shows it (a QString in double
// quotes and a blank after), without going through Qt's message handler.
template <class T> std::wostream& log_qt_type(std::wostream& a_stream, T const& a_value)
{
    QString text;
    {
        QDebug debug(&text);
        debug << a_value;
    }
    write_qstring(a_stream, text);
    return a_stream;
}

} // namespace mlog
