#pragma once

#include "filterkeys.h"
#include "item.h"
#include "viewtype.h"

#include <zyl/protocol/protocolrecords.h>

#include <QColor>
#include <QPointF>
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

    CZylContactItem* asZylContactItem() const override;
    void addChild(CItem* a_child) override;
    void removeChild(CItem* a_child) override;
    void fillGraphicsItem() override;
    bool isVisible() override;
    void setVisible(bool a_visible) override;
    bool hasNewMessages() const override;

    // An entry that stands by has no graphics item: of thousands, the view
    // shows a few dozen, and an item took some 730 bytes. It keeps its
    // place, its order and its marks for the layout, the filter and its
    // group, and makes its item when the view comes near its place.
    bool isStandingBy() const { return !graphicsItem(); }
    // Makes the graphics item, parked, of an entry that stands by.
    void makeGraphicsItem();
    // Lets a parked entry stand by, when nothing it shows or does needs its
    // item: not expanded, still, not renamed or merged.
    void standByIfIdle();
    // The place and height the layout gives the entry, item or none.
    QPointF entryPos() const;
    int entryHeight() const;
    void placeStandingBy(QPointF const& a_position) { m_standby.pos = a_position; }
    // Where the model's list a_list of placed entries last took the entry.
    int placedAt(int a_list) const { return m_placedAt[a_list]; }
    void setPlacedAt(int a_list, int a_index) { m_placedAt[a_list] = a_index; }
    void setStackOrder(int a_z);

    void setCaption(QString const& a_caption);
    void setAvatar(QString const& a_avatar);
    void setStatus(ContactStatus a_status);
    // The protocol and presence picture of the status and the default
    // protocol contact; called on every status report, since two statuses
    // may share a colour.
    void setPresence(ContactStatus a_status);
    // Whether the status or the caption changed since the last call.
    bool takeOrderChange();
    void setUserStatus(int a_icon, QString const& a_header, QString const& a_text);
    void setViewType(EViewType a_viewType);
    // Reads the avatar and presence pictures that the entry left for later
    // while parked; the model calls it when the entry enters the scene.
    void showPictures();
    void sendFiles(QStringList const& a_files);
    void orderGraphicsChildren();

    CZylContactGraphicsItem* zylContactGraphicsItem() const;
    Ptr<IZylContact> zylContact() const;

    FilterKeys const& filterKeys() const { return m_filterKeys; }
    // Reads the keys from the kernel again, the folded caption and the uins
    // only with a_texts set or once read; when the caption or a uin
    // changed, the last match is then unknown.
    void refreshFilterKeys(bool a_texts);
    // Whether the kept keys match the folded filter; a filter that is not
    // empty reads the folded caption and the uins first when they were
    // never read.
    bool keysMatch(QString const& a_foldedFilter);
    // Whether the folded filter of the model's filter number a_filter
    // matches, asked of the keys unless a_narrowing is set and the last
    // filter did not match: a filter that contains the last one matches no
    // more than it did.
    bool matchFilter(QString const& a_foldedFilter, quint64 a_filter, bool a_narrowing);
    bool filterMatched() const { return m_filterMatched; }
    // The match of filter number a_filter, when it was asked since the keys
    // were last read.
    bool hasFilterMatch(quint64 a_filter) const { return m_filterMatchKnown && m_filterMatchOf == a_filter; }

    // Out of the scene's window too.
    void retire() override;

public slots:
    void requestInfo();

protected:
    void childrenChanged() override;
    void propertiesChanged() override;

private:
    // On the merged contact's own change signals: the folded texts too
    // once a filter has read them, or while one is set.
    void refreshChangedFilterKeys();

    // The flags and the icon come first, in the padding after the item's
    // own members: of thousands of entries, each byte of padding counts.

    // A parked entry reads its pictures only once it enters the scene:
    // of thousands, the view shows a few dozen.
    bool m_picturesPending;
    // What an entry standing by keeps of its item: its visibility and its
    // mark of unread messages (after the flags, in their padding), its place
    // and its order.
    struct Standby
    {
        bool visible = false;
        bool newMessages = false;
        int z = 0;
        QPointF pos;
    };
    bool m_filterMatchKnown;
    bool m_filterMatched;
    int m_cachedStatusIcon;
    std::optional<std::chrono::steady_clock::time_point> m_lastInfoRequest;
    // Kept apart: "ab" + "c" and "a" + "bc" are different user statuses.
    QString m_cachedStatusHeader;
    QString m_cachedStatusText;
    // The link as its interface; the link keeps it alive.
    IZylContact* m_typed;
    FilterKeys m_filterKeys;
    quint64 m_filterMatchOf;
    Standby m_standby;
    int m_placedAt[2] = { -1, -1 };
    // The status bar's colour, invalid until the first status that changes
    // it: kept here too, so that an entry standing by tells its group a
    // change and its next item shows it.
    QColor m_statusColor;
    // What the order read of the Zyl contact when the entry last took its
    // place among the others.
    int m_orderStatus = ContactStatus::Unknown;
    QString m_orderCaption;
};

} // namespace NContactList
