/*
 * Uses the two-argument arg(), which fills both places in one pass, so a "%2" inside a title or
 * caption stays as written.
 */
#include "traytooltip.h"

QString trayToolTip(
    QString const& a_title, QString const& a_status, QList<QPair<QString, QString>> const& a_captionsAndUins)
{
    QString tip = a_status.isEmpty() ? a_title : QStringLiteral("%1: %2").arg(a_title, a_status);
    for (auto const& account : a_captionsAndUins)
        tip += QStringLiteral("\n%1   (%2)").arg(account.first, account.second);
    return tip;
}
