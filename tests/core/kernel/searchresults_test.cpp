/*
 * Checks the collection that gathers the contacts a search finds. A contact added twice is kept
 * once, but both additions are announced, and the contacts stay readable after the Zyl account is
 * gone. The one deferred result belongs to the whole search: adding contacts is separate from
 * completing it, which the tests do themselves with done().
 */
#include "account.h"
#include "contact.h"
#include "fakes/kernel_world.h"
#include "searchresults.h"
#include "support/qt_printers.h"
#include "zylaccount.h"

#include <zyl/kernel/icontact.h>
#include <zyl/kernel/izylaccount.h>

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

class SearchResultsTest : public ::testing::Test
{
protected:
    Ptr<NKernel::CContact> newContact(QString const& a_uin)
    {
        return _new_ptr(new NKernel::CContact(account, Uin(a_uin)));
    }

    // The found contacts an iterator shows.
    static QSet<IContact*> shown(Ptr<IIterator<IContact>> const& a_contacts)
    {
        QSet<IContact*> contacts;
        // Rewinds first, so the helper reads all contacts wherever the iterator stood.
        for (a_contacts->reset(); a_contacts->isValid(); a_contacts->next())
            contacts.insert(a_contacts->value().get());
        // A set hides duplicates and order, which is why the number of results is checked through
        // count() as well.
        return contacts;
    }

    KernelWorld world;
    Ptr<NKernel::CZylAccount> zylAccount = world.zylAccount;
    Ptr<NKernel::CAccount> account = world.account(QStringLiteral("1"));
    Ptr<NKernel::CSearchResults> results = _new_ptr(new NKernel::CSearchResults(zylAccount));
};

TEST_F(SearchResultsTest, ContactsAreFoundOnceAndEachAddIsAnnounced)
{
    EXPECT_EQ(0, results->count());
    EXPECT_FALSE(results->contacts()->isValid());
    Ptr<defer::defer_base> const result = results->result();
    EXPECT_EQ(result, results->result());
    EXPECT_FALSE(result->m_success || result->m_error);

    QSignalSpy children(results.get(), SIGNAL(updateChildren()));
    Ptr<NKernel::CContact> const contact = newContact("2");
    Ptr<IIterator<IContact>> const before = results->contacts();
    results->addResult(contact);
    results->addResult(contact);
    EXPECT_EQ(1, results->count());
    // The repeated contact is announced too: two additions give two signals but a count of 1.
    EXPECT_EQ(2, children.count());
    // The iterator was taken before the first addition and does not pick up later ones.
    EXPECT_TRUE(shown(before).isEmpty());

    Ptr<NKernel::CContact> const other = newContact("3");
    results->addResult(other);
    EXPECT_EQ((QSet<IContact*> { contact.get(), other.get() }), shown(results->contacts()));
    result->done();
}

TEST_F(SearchResultsTest, ContactsStayReadableAfterTheZylAccountIsGone)
{
    Ptr<NKernel::CContact> const contact = newContact("2");
    results->addResult(contact);
    EXPECT_EQ(Ptr<IZylAccount>(zylAccount), results->zylAccount());

    // The references of the fixture, the manager and the world all have to go. That zylAccount()
    // is then null shows that the results do not keep the Zyl account alive.
    account = Ptr<NKernel::CAccount>();
    world.manager().removeZylAccount(zylAccount);
    world.zylAccount = nullptr;
    zylAccount = Ptr<NKernel::CZylAccount>();
    EXPECT_FALSE(results->zylAccount());
    EXPECT_EQ(QSet<IContact*> { contact.get() }, shown(results->contacts()));
    results->result()->done();
}

} // namespace
