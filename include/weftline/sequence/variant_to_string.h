#pragma once

#include <QString>
#include <QVariant>

// Renders a value as indented plain text, for the details of an error.
class CConvertQVariantToSimpleString
{
public:
    QString convert(QVariant const& a_value);

private:
    QString lineStart() const;

    int m_level = 0;
};
