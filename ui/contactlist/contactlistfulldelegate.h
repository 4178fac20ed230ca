/*
 * Keeps no state of its own: the places of the parts follow from the rect passed in and the base's
 * measures, so callers must pass the same rect for painting and for hit tests.
 */
#pragma once

#include "contactlistdelegate.h"

// The merged-contact row with avatar, status bar, caption and user status.
class CContactListFullDelegate : public CContactListDelegate
{
    Q_OBJECT
public:
    CContactListFullDelegate(Ptr<IZylCore> core, QObject* parent);

    void paintZylContact(QPainter* a_painter, QStyleOptionViewItem const& option, QList<QVariant> const& data,
        bool a_first, bool a_second) const override;
    QRect zylContactAvatarRect(QRect const& a_rect) const override;
    QRect zylContactCaptionRect(QRect const& a_rect) const override;
    QRect zylContactUserStatusTextRect(QRect const& a_rect) const override;
    QRect zylContactStatusRect(QRect const& a_rect) const override;

private:
    // The margin above and below the avatar and the status bar; negative when the row is lower
    // than the avatar.
    int inset(QRect const& a_rect) const;
    void paintAvatar(QPainter* a_painter, QRect const& a_avatar, int a_inset, QString const& a_name) const;
    void paintUserStatus(QPainter* a_painter, QRect const& a_box, QString a_header, QString a_text) const;
};
