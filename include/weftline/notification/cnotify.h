#pragma once

#include <QIcon>
#include <QString>

namespace notification {

// The type of the notices that errors post.
inline constexpr char kErrorNoticeType[] = "error";

// Something to show the user as a warning pop-up.
class CNotify
{
public:
    CNotify() = default;
    CNotify(QString const& a_header, QString const& a_message, QIcon const& a_icon, QString const& a_type);
    virtual ~CNotify() = default;

    virtual QString header() const;
    virtual QString message() const;
    virtual QIcon icon() const;
    virtual QString type() const;

    // What the notice is about (an account), empty when about nothing in
    // particular: a newer notice about the same thing takes its place.
    QString about() const { return m_about; }
    void setAbout(QString const& a_about) { m_about = a_about; }

private:
    QString m_header;
    QString m_message;
    QIcon m_icon;
    QString m_type;
    QString m_about;
};

// What the notices about one account are about.
QString aboutAccount(QString const& a_protocol, QString const& a_uin);

} // namespace notification
