#pragma once

#include <QString>
#include <QVariant>

#include <ostream>

// Readable failure messages for the Qt values the settings tests compare.
inline void PrintTo(QString const& a_text, std::ostream* a_out)
{
    *a_out << '"' << a_text.toStdString() << '"';
}

inline void PrintTo(QVariant const& a_value, std::ostream* a_out)
{
    *a_out << a_value.typeName() << '(' << a_value.toString().toStdString() << ')';
}
