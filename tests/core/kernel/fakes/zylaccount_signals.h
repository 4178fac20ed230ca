#pragma once

#include "zylaccount.h"

#include <QObject>
#include <QStringList>

// Writes what the Zyl account announces of its connection to a_signals:
// "connected", "disconnected", "up <uin>" and "down <uin>".
inline void recordConnectionSignals(NKernel::CZylAccount* a_zylAccount, QStringList* a_signals)
{
    QObject::connect(a_zylAccount, &NKernel::CZylAccount::connected, [a_signals] { *a_signals << "connected"; });
    QObject::connect(a_zylAccount, &NKernel::CZylAccount::disconnected, [a_signals] { *a_signals << "disconnected"; });
    QObject::connect(a_zylAccount, &NKernel::CZylAccount::accountConnected,
        [a_signals](AccountPtr a_account) { *a_signals << "up " + a_account->uin(); });
    QObject::connect(a_zylAccount, &NKernel::CZylAccount::accountDisconnected,
        [a_signals](AccountPtr a_account) { *a_signals << "down " + a_account->uin(); });
}
