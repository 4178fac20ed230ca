#pragma once

#include <weftline/reference/ptr.h>

#include <QAbstractItemDelegate>
#include <QColor>
#include <QFont>
#include <QList>
#include <QPainterPath>
#include <QVariant>

#include <zyl/kernel/izylcore.h>

// Paints one merged-contact row from a list of values and answers where
// the row's parts lie; no item view installs it. The account header at the
// top of the contact list window paints the user's own account with it.
// Values: 0 kind, 1 caption, 2 status, 3 and 4 unused, 5 avatar name,
// 6 user status icon (-1 for none), 7 user status header, 8 its text.
class CContactListDelegate : public QAbstractItemDelegate
{
    Q_OBJECT
public:
    CContactListDelegate(Ptr<IZylCore> a_core, QObject* a_parent);

    QSize sizeHint(QStyleOptionViewItem const& a_option, QModelIndex const& a_index) const override;
    void paint(QPainter* a_painter, QStyleOptionViewItem const& a_option, QModelIndex const& a_index) const override;

    virtual void paintZylContact(QPainter* a_painter, QStyleOptionViewItem const& option, QList<QVariant> const& data,
        bool a_first, bool a_second) const = 0;
    virtual QRect zylContactAvatarRect(QRect const& a_rect) const = 0;
    virtual QRect zylContactCaptionRect(QRect const& a_rect) const = 0;
    virtual QRect zylContactUserStatusTextRect(QRect const& a_rect) const = 0;
    virtual QRect zylContactStatusRect(QRect const& a_rect) const = 0;

    QPainterPath constructRoundRect(int x, int y, int w, int h, int r, int pen) const;

    int m_avatarSize;
    int m_statusWidth;
    int m_avatarSpacing;
    int m_textSpacing;

protected:
    QFont m_captionFont;
    QFont m_userStatusHeaderFont;

public:
    int m_textScale;

protected:
    QFont m_userStatusTextFont;
    QColor m_captionColor;
    QColor m_userStatusColor;
    Ptr<IZylCore> m_core;
};
