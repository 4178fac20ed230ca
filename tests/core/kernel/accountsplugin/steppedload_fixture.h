#pragma once

// A returning user's profile of a large list, and its login into it, for
// the tests of its stepped load.
#include "accountcontroller.h"
#include "fakes/login_world.h"

#include <zyl/kernel/izylaccount.h>
#include <zyl/kernel/izylcontactgroup.h>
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

    // The profile and its internal group each with "mark" 1 of the "cl" set.
    void writeMarkedProfileFiles()
    {
        writeProfileFile(QStringLiteral("profile1"), QStringLiteral("zylaccount.xml"),
            "<zyl_account><properties><PC><P><I>1</I><N>mark</N></P><name>cl</name></PC></properties><flags/>"
            "</zyl_account>");
        writeProfileFile(QStringLiteral("profile1"), QStringLiteral("groups.xml"),
            "<groups><group><id>INVISIBLE</id><properties><PC><P><I>1</I><N>mark</N></P><name>cl</name></PC>"
            "</properties><flags/></group></groups>");
    }

    // A few turns into the login, the list's read not begun: "mark" set to 2
    // on the profile and on the internal group of writeMarkedProfileFiles().
    void markAmidThePropertyFiles(Ptr<IZylContactGroup>& a_internal)
    {
        int turns = 0;
        ASSERT_TRUE(waitFor([&] { return ++turns == 3; }));
        ASSERT_TRUE(controller->isLoading());
        ASSERT_EQ(zylContactCount(zylAccount), 0) << "the list's read has not begun";
        zylAccount->setPropertyValue(QStringLiteral("mark"), 2, QStringLiteral("cl"));
        for (auto it = zylAccount->groupsIterator(true); it->isValid(); it->next()) {
            if (it->value()->id() == QStringLiteral("INVISIBLE"))
                a_internal = it->value();
        }
        ASSERT_TRUE(a_internal);
        a_internal->setPropertyValue(QStringLiteral("mark"), 2, QStringLiteral("cl"));
    }

    // The login's files read and its sign-on done, both marks still 2.
    void expectMarksOutliveTheFiles(Ptr<IZylContactGroup> const& a_internal, Ptr<defer::defer_base> const& a_result)
    {
        ASSERT_TRUE(filesRead());
        EXPECT_EQ(zylAccount->propertyValue(QStringLiteral("mark"), QStringLiteral("cl")).toInt(), 2);
        EXPECT_EQ(a_internal->propertyValue(QStringLiteral("mark"), QStringLiteral("cl")).toInt(), 2);
        ASSERT_TRUE(signOn());
        ASSERT_TRUE(settles(a_result));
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
