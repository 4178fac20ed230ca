#pragma once

#include <QString>

namespace NSettings {

// Source texts a translation module translates to describe itself.
extern char const localName[];
extern char const internationalName[];
extern char const description[];
extern char const authorsTr[];
extern char const infoTr[];
// The modules to install before this one, separated by ",".
extern char const requeries[];

} // namespace NSettings

// One translation module as the language choice shows it.
struct Localization
{
    QString name;
    QString localName;
    QString internationalName;
    QString description;
    QString authors;
    QString info;
};
