#pragma once

#include <QIcon>
#include <QString>

namespace notification {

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

private:
    QString m_header;
    QString m_message;
    QIcon m_icon;
    QString m_type;
};

} // namespace notification
