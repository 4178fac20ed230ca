#pragma once

#include "avatarsrepository.h"
#include "person.h"
#include "support/fakes/null_contactlist.h"
#include "talker.h"

#include <weftline/sequence/deferred_result.h>

#include <QList>

#include <memory>

// What a test person or talker was told: the two notifications, counted, and
// every change handed to its concrete setInfo.
struct CCardRecord
{
    int personalInfo = 0;
    int contactListData = 0;
    QList<QHash<NKernel::VCardKey, QVariant>> setInfos;
};

// The concrete hooks of a card, recorded; setInfo applies the change pinned,
// as the Zyl contact does. Base is CMutablePerson or CTalker.
template <class Base> class CTestCard : public CNullContactListItem, public CopyLogger, public Base
{
public:
    explicit CTestCard(std::shared_ptr<NKernel::CAvatarsRepository> a_avatars = {})
        : m_avatars(std::move(a_avatars))
    {
    }

    QString caption() const override { return Base::caption(); }
    bool hasNewMessages() const override { return false; }
    std::shared_ptr<NKernel::CAvatarsRepository> avatars() const override { return m_avatars; }
    void notifyChangePersonalInfo() override { ++record.personalInfo; }
    void notifyContactListDataChange() override { ++record.contactListData; }
    Ptr<defer::defer_base> setInfo(QHash<NKernel::VCardKey, QVariant> const& a_info) override
    {
        record.setInfos.append(a_info);
        return NKernel::CPerson::setInfo(a_info, true);
    }

    // The protected write side, for the tests.
    void setCard(QHash<NKernel::VCardKey, QVariant> const& a_info, bool a_pinned)
    {
        NKernel::CPerson::setInfo(a_info, a_pinned);
    }
    void setCaptionPinned(QString const& a_caption) { NKernel::CPerson::_setCaption(a_caption); }

    CCardRecord record;

private:
    std::shared_ptr<NKernel::CAvatarsRepository> m_avatars;
};

using CTestPerson = CTestCard<NKernel::CMutablePerson>;

// A talker with a uin whose avatar requests the test completes or fails.
class CTestTalker : public CTestCard<NKernel::CTalker>
{
public:
    explicit CTestTalker(QString a_uin, std::shared_ptr<NKernel::CAvatarsRepository> a_avatars = {})
        : CTestCard<NKernel::CTalker>(std::move(a_avatars))
        , m_uin(std::move(a_uin))
    {
    }

    QString uin() const override { return _uin(); }
    QString resourceName() const override { return QString(); }
    Protocol protoId() const override { return Protocol("test://"); }
    Network network() const override { return Network("test"); }
    QString protocolName() const override { return QString(); }
    double activity() const override { return 0; }
    int messageCount() const override { return 0; }
    Buddy buddy() const override { return { m_uin, "test" }; }
    QString _uin() const override { return m_uin; }
    sequence::deferred_result<void> _requestAvatar() override
    {
        requests.append(sequence::deferred_result<void>());
        return requests.last();
    }

    CTalker const* avatarSource() const override { return source ? source : this; }

    // The requests started, oldest first; the test completes them.
    QList<sequence::deferred_result<void>> requests;
    // The talker whose queue sends the requests; the talker itself if null.
    CTalker const* source = nullptr;

private:
    QString m_uin;
};
