#pragma once

#include <weftline/sequence/notification_interfaces.h>

// A logic error of kind E that is also shown to the user; thrown as a bare
// pointer. Throwers pass "@error@" as the caption.
template <class E> class notify : public E, public INotification
{
public:
    notify(QString const& a_message, QString const& a_caption, QString const& a_icon)
        : m_message(a_message)
        , m_caption(a_caption)
        , m_icon(a_icon)
    {
    }
    // For a kind built from one value, such as a protocol error's code.
    template <class Arg>
    notify(Arg const& a_arg, QString const& a_message, QString const& a_caption, QString const& a_icon)
        : E(a_arg)
        , m_message(a_message)
        , m_caption(a_caption)
        , m_icon(a_icon)
    {
    }

    QString message() const override { return m_message; }
    QString caption() const override { return m_caption; }
    QString icon() const override { return m_icon; }

private:
    QString m_message;
    QString m_caption;
    QString m_icon;
};
