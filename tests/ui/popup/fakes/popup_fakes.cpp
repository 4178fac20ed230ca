/*
 * Builds the fake contacts and messages that pop-up tests work with, tying a contact to its Zyl
 * contact as it is added.
 */
#include "popup_fakes.h"

#include <weftline/reference/iterator_impl.h>

#include <utility>

CFakeContact::CFakeContact(QString a_caption, QString a_uin, QString a_avatar)
    : m_caption(std::move(a_caption))
    , m_uin(std::move(a_uin))
    , m_avatar(std::move(a_avatar))
{
}

Ptr<CFakeContact> CFakeZylContact::add(QString const& a_caption, QString const& a_uin)
{
    // No avatar is passed, so the contact's avatar name stays empty.
    Ptr<CFakeContact> const contact = _new_ptr(new CFakeContact(a_caption, a_uin));
    contact->person = Ptr<IZylContact>(this);
    contacts.append(contact);
    return contact;
}

Ptr<IIterator<IContact>> CFakeZylContact::contactsIterator()
{
    return _new_ptr(new CIteratorPtr<IContact, QList<Ptr<IContact>>>(contacts));
}

CFakeMessage::CFakeMessage(Ptr<ITalker> a_from, QString a_text)
    : m_from(std::move(a_from))
    , m_text(std::move(a_text))
{
}
