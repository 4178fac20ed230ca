#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The tray icon's tool tip: "ZYL", after it ": " and the active Zyl
// account's status when there is one, then one line per protocol account of
// the active Zyl account, its caption, three blanks and its uin in brackets.
QString trayToolTip(
    QString const& a_title, QString const& a_status, QList<QPair<QString, QString>> const& a_captionsAndUins);
