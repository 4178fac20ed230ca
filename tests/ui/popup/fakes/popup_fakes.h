#pragma once

#include "support/fakes/gui_world.h"
#include "support/fakes/null_contactlist.h"
#include "support/fakes/null_kernel.h"
#include <weftline/reference/weak.h>

#include <QIcon>
#include <QList>

// A protocol contact with a caption, a uin and an avatar name, merged into
// the Zyl contact the test links.
class CFakeContact : public CNullContact
{
public:
    CFakeContact(QString a_caption, QString a_uin, QString a_avatar = QString());

    QString caption() const override { return m_caption; }
    QString uin() const override { return m_uin; }
    QString avatar() const override { return m_avatar; }
    Ptr<IZylContact> zylContact() override { return *person; }
    Ptr<IZylContact> zylContact() const override { return *person; }
    QIcon* protocolIcon() override { return icon.isNull() ? nullptr : &icon; }

    // Weak: the Zyl contact holds its contacts.
    weak_link<IZylContact> person;
    QIcon icon;

private:
    QString m_caption;
    QString m_uin;
    QString m_avatar;
};

// A Zyl contact over the protocol contacts the test adds.
class CFakeZylContact : public CNullZylContact
{
public:
    Ptr<CFakeContact> add(QString const& a_caption, QString const& a_uin);
    Ptr<IIterator<IContact>> contactsIterator() override;

    QList<Ptr<IContact>> contacts;
};

// A message from a talker, with a text, that remembers being read.
class CFakeMessage : public CNullMessage
{
public:
    CFakeMessage(Ptr<ITalker> a_from, QString a_text);

    Ptr<ITalker> from() override { return m_from; }
    QString text() const override { return m_text; }
    bool isIncoming() const override { return true; }
    bool isReaded() const override { return m_read; }
    void setReaded() override { m_read = true; }

private:
    Ptr<ITalker> m_from;
    QString m_text;
    bool m_read = false;
};
