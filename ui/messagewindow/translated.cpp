/*
 * Looks the text up at each call; without a translation it comes back unchanged.
 */
#include "translated.h"

#include <QCoreApplication>

QString translated(char const* a_text)
{
    return QCoreApplication::translate("QObject", a_text);
}
