#pragma once

#include <zyl/plugin/pluginloaderror.h>

#include <QPair>
#include <QString>
#include <QVariant>

#include <ostream>

// Readable gtest failure messages for the Qt values (and the records built
// of them) that tests compare.
inline void PrintTo(QString const& a_text, std::ostream* a_out)
{
    *a_out << '"' << a_text.toStdString() << '"';
}

inline void PrintTo(QVariant const& a_value, std::ostream* a_out)
{
    *a_out << a_value.typeName() << '(' << a_value.toString().toStdString() << ')';
}

template <class First, class Second> void PrintTo(QPair<First, Second> const& a_pair, std::ostream* a_out)
{
    *a_out << '(';
    PrintTo(a_pair.first, a_out);
    *a_out << ", ";
    PrintTo(a_pair.second, a_out);
    *a_out << ')';
}

inline void PrintTo(PluginLoadError const& a_error, std::ostream* a_out)
{
    *a_out << '{' << a_error.source.toStdString() << ": " << a_error.text.toStdString() << '}';
}
