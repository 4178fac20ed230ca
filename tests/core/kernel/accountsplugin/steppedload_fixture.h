#pragma once

// A returning user's profile of a large list, and its login into it, for
// the tests of its stepped load.
#include "accountcontroller.h"
#include "fakes/login_world.h"

#include <zyl/kernel/izylaccount.h>
#include <zyl/protocol/iprotocol.h>

#include <QFile>

#include <algorithm>

constexpr int kListContacts = 5000;

inline QByteArray fileBytes(QString const& a_path)
{
    QFile file(a_path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The Zyl contacts of the list, or only those that hold a_property of the
// "cl" set.
inline int zylContactCount(Ptr<IZylAccount> const& a_zylAccount, QString const& a_property = QString())
{
    int count = 0;
    for (Ptr<IIterator<IZylContact>> it = a_zylAccount->zylContacts(); it && it->isValid(); it->next())
        count += a_property.isEmpty() || it->value()->propertyValue(a_property, QStringLiteral("cl")).isValid();
    return count;
}

class SteppedLoadTest : public LoginTest
{
protected:
    SteppedLoadTest()
    {
        writeProfileFile(QStringLiteral("profile1"), QStringLiteral("cl.xml"),
            QStringLiteral("<zyl_account><caption>Я</caption><accounts>%1</accounts>%2<cl_format>p_xml</cl_format>"
                           "</zyl_account>")
                .arg(plainProfileAccount("1234", "fake://"), plainProfileContacts("1234", kListContacts))
                .toUtf8());
        listBytes = fileBytes(listPath());
    }

    // Each Zyl contact's "order" of the "cl" set, its place from 1 on.
    void writeZylContactOrders()
    {
        QString items;
        for (int i = 0; i < kListContacts; ++i) {
            items += QStringLiteral("<zyl_contact><id>{00000000-0000-0000-0000-%1}</id><properties><PC><P><D>%2</D>"
                                    "<N>order</N></P><name>cl</name></PC></properties><flags/></zyl_contact>")
                         .arg(i, 12, 10, QLatin1Char('0'))
                         .arg(i + 1);
        }
        writeProfileFile(QStringLiteral("profile1"), QStringLiteral("zylcontacts.xml"),
            QStringLiteral("<zyl_contacts>%1</zyl_contacts>").arg(items).toUtf8());
    }

    QString listPath() const { return profilePath(QStringLiteral("profile1")) + QStringLiteral("cl.xml"); }

    // The login's first turn done: the profile's Zyl account and controller.
    Ptr<defer::defer_base> login()
    {
        Ptr<defer::defer_base> const result
            = world().accounts->login(QStringLiteral("1234"), world().protocol(QStringLiteral("fake://")), "pw", {});
        zylAccount = world().core->accountManager()->findZylAccountById(QStringLiteral("profile1"));
        controller = zylAccount ? world().accounts->zylAccountController(zylAccount) : nullptr;
        return result;
    }

    // Turns of the event loop until the read has brought some contacts in.
    bool amidTheRead()
    {
        return waitFor([&] { return zylContactCount(zylAccount) > 0; }) && controller->isLoading();
    }

    // A status asked of this world's fake network: the sign-on began.
    bool signOnBegun()
    {
        IFakeConnectionControl* const connection = world().lastConnection();
        if (!connection || !ofThisWorld(*connection))
            return false;
        QList<FakeCall> const calls = connection->calls();
        return std::any_of(
            calls.begin(), calls.end(), [](FakeCall const& a_call) { return a_call.operation == "setStatus"; });
    }

    QByteArray listBytes;
    Ptr<IZylAccount> zylAccount;
    std::shared_ptr<NAccountsPlugins::CZylAccountController> controller;
};
