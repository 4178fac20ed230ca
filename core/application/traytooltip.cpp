#include "traytooltip.h"

QString trayToolTip(QString const& a_title, QList<QPair<QString, QString>> const& a_captionsAndUins)
{
    QString tip = a_title;
    for (auto const& account : a_captionsAndUins)
        tip += QStringLiteral("\n%1   (%2)").arg(account.first, account.second);
    return tip;
}
