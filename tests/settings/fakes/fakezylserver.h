/*
 * Keeps the script and the record of a fake settings service side by side. A test assigns onGet
 * and onSet, for instance from the static factories, lets the code under test run, and then reads
 * getCalls and setCalls. Left unscripted, a read fails as not found and a write is accepted as
 * version 1.
 */
#pragma once

#include "support/fakes/fake_kernel.h"
#include "support/fakes/null_zylserver.h"
#include <weftline/plugin/cplugin.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/plugins/izylserverplugin.h>

#include <QElapsedTimer>
#include <QList>

#include <functional>

// A service client whose answers the test scripts; it records every call.
class CFakeZylServer : public CPlugin, public CNullZylServerOperations
{
    Q_OBJECT
public:
    struct SetCall
    {
        // The version the caller passed, not the one the answer returns.
        int version;
        QString text;
        qint64 at; // ms since the fake was made
    };

    using GetAnswer = std::function<sequence::deferred_result<QPair<int, QString>>()>;
    using SetAnswer = std::function<sequence::deferred_result<int>(int a_version, QString const& a_text)>;

    CFakeZylServer();

    sequence::deferred_result<QPair<int, QString>> getSetting(
        Ptr<IZylAccount> const& a_account, QString const& a_name) override;
    sequence::deferred_result<int> setSetting(
        Ptr<IZylAccount> const& a_account, QString const& a_name, int a_version, QString const& a_text) override;

    // Scripted answers.
    static GetAnswer copy(int a_version, QString const& a_text);
    static GetAnswer notFound();
    static GetAnswer thrown();
    static SetAnswer accepted(int a_newVersion);
    static SetAnswer wrongVersion();

    GetAnswer onGet = notFound();
    SetAnswer onSet = accepted(1);
    int getCalls = 0;
    // In call order; an entry is added before onSet runs.
    QList<SetCall> setCalls;
    QElapsedTimer clock;

signals:
    void connectionReady(ZylAccountPtr a_account);
};
