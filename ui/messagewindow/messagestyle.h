#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/application/izylapplication.h>
#include <zyl/gui/iguicore.h>
#include <zyl/kernel/izylcore.h>

#include <QDateTime>
#include <QHash>
#include <QString>

class IMessage;
class IZylContact;

// The chosen message theme of one conversation page: finds its folder,
// fills the page skeleton and the message templates. The template files are
// read at each page load and kept until the next one.
class CMessageStyle
{
public:
    explicit CMessageStyle(Ptr<IGuiCore> const& a_gui);

    QString themeRootPath();
    QString loadHtmlFormFile(QString const& a_path);
    // Starts a new page load: the theme is looked up and its files read anew.
    QString getTemplateHtml();
    QString getStatusHtml(Ptr<IZylContact> const& a_contact, Ptr<IMessage> const& a_message);
    // The message's block as shown at a_now, which the caller reads from the
    // clock once per message: reading the local time is the costliest step
    // of a block.
    QString getIncomingHtml(Ptr<IMessage> const& a_message, QDateTime const& a_now);
    QString getIncomingNextHtml(Ptr<IMessage> const& a_message, QDateTime const& a_now);
    QString getOutgoingHtml(Ptr<IMessage> const& a_message, QDateTime const& a_now);
    QString getOutgoingNextHtml(Ptr<IMessage> const& a_message, QDateTime const& a_now);
    QString replaceVariantsinStatus(
        Ptr<IZylContact> const& a_contact, Ptr<IMessage> const& a_message, QString const& a_html) const;
    QString replaceVariantsinMessage(Ptr<IMessage> const& a_message, QString const& a_html) const;

    // The theme's date text: "h:mm:ss" today, then the plain view's rows.
    static QString dateFormat(QDateTime const& a_time);

private:
    enum EKind
    {
        Incoming,
        IncomingNext,
        Outgoing,
        OutgoingNext,
    };
    QString messageHtml(EKind a_kind, Ptr<IMessage> const& a_message, QDateTime const& a_now);
    QString fillMessage(Ptr<IMessage> const& a_message, QString const& a_html, QDate const& a_today) const;
    QString themeFile(QString const& a_relative);
    QString messageSetting(QString const& a_key) const;
    void warn(QString const& a_caption, QString const& a_text) const;

    Ptr<IGuiCore> m_gui;
    Ptr<IZylApplication> m_application;
    Ptr<IZylCore> m_core;
    QString m_root;
    QHash<QString, QString> m_files;
};
