#pragma once

#include <QString>

#include <ostream>

// Readable gtest failures for Qt strings.
inline void PrintTo(QString const& a_text, std::ostream* a_stream)
{
    *a_stream << '"' << a_text.toStdString() << '"';
}
