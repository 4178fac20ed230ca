#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The tray icon's tool tip: "ZYL", then one line per protocol account of the
// active Zyl account, its caption, three blanks and its uin in brackets.
QString trayToolTip(QString const& a_title, QList<QPair<QString, QString>> const& a_captionsAndUins);
