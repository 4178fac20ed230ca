#pragma once

#include "item.h"
#include "viewtype.h"

#include <zyl/protocol/protocolrecords.h>

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

class IZylContact;

namespace NContactList {

class CZylContactGraphicsItem;

// A merged contact under a group or a separator; while expanded, over the
// items of its protocol contacts.
class CZylContactItem : public CItem
{
    Q_OBJECT
public:
    CZylContactItem(CModel* a_model, Ptr<IZylContact> const& a_zylContact);
    ~CZylContactItem() override;

    void addChild(CItem* a_child) override;
    void removeChild(CItem* a_child) override;
    void fillGraphicsItem() override;

    void setCaption(QString const& a_caption);
    void setAvatar(QString const& a_avatar);
    void setStatus(ContactStatus a_status);
    // The protocol and presence picture of the status and the default
    // protocol contact; called on every status report, since two statuses
    // may share a colour.
    void setPresence(ContactStatus a_status);
    void setUserStatus(int a_icon, QString const& a_header, QString const& a_text);
    void setViewType(EViewType a_viewType);
    void sendFiles(QStringList const& a_files);
    void orderGraphicsChildren();

    CZylContactGraphicsItem* zylContactGraphicsItem() const;
    Ptr<IZylContact> zylContact() const;

public slots:
    void onUpdateChildren() override;
    void onUpdateProperties() override;
    void requestInfo();

private:
    std::optional<std::chrono::steady_clock::time_point> m_lastInfoRequest;
    // Kept apart: "ab" + "c" and "a" + "bc" are different user statuses.
    QString m_cachedStatusHeader;
    QString m_cachedStatusText;
    int m_cachedStatusIcon;
    // The link as its interface; the link keeps it alive.
    IZylContact* m_typed;
};

} // namespace NContactList
