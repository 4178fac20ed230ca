#pragma once

#include "contactlistgraphicsitem.h"
#include "items/zylcontactitem.h"

#include <QColor>
#include <QList>
#include <QPixmap>

class QGraphicsRectItem;

namespace NContactList {

class CContactGraphicsItem;

// The entry of a merged contact: caption, status bar, user status, avatar,
// and the entries of its protocol contacts while it is expanded.
class CZylContactGraphicsItem : public CContactListGraphicsItem
{
    Q_OBJECT
public:
    explicit CZylContactGraphicsItem(CZylContactItem* a_item);

    CZylContactItem* zylContactItem() const;
    bool isMerging() const { return m_merging; }

    void toFull();
    void toBrief();
    bool isBrief() const { return m_brief; }

    void setStatusColor(QColor const& a_color, QString const& a_toolTip);
    QColor statusColor() const;
    QString statusToolTip() const;

    void setStatusTextAndPic(QPixmap const& a_pic, QString const& a_text);
    QPixmap statusPic() const { return m_statusPic; }
    QString statusText() const { return m_statusText; }

    void setAvatar(QString const& a_path, QPixmap const& a_pixmap);
    QString avatarPath() const { return m_avatarPath; }

    void addContact(CContactGraphicsItem* a_contact);
    void removeContact(CContactGraphicsItem* a_contact);
    void clearContacts();
    QList<CContactGraphicsItem*> contacts() const { return m_contacts; }

signals:
    void mergeStarted(NContactList::CZylContactItem* a_zylContact);
    void mergeFinished(NContactList::CZylContactItem* a_zylContact);

private:
    QGraphicsRectItem* m_statusItem;
    QList<CContactGraphicsItem*> m_contacts;
    QPixmap m_statusPic;
    QString m_statusText;
    QString m_avatarPath;
    bool m_brief;
    bool m_merging;
};

} // namespace NContactList
