#pragma once

#include <weftline/plugin/cobjectwrapper.h>
#include <zyl/settings/isettingsplugin.h>

#include <QWidget>

class QLabel;
class QLineEdit;

// The message history kept on the Zyl service: whether it is kept there,
// its protection (shown, not yet editable) and a link that puts all of it
// back to the defaults. No window shows it yet; any window may build it.
class CHistoryPage : public QWidget, public CObjectWrapper<ISettingsPlugin>
{
    Q_OBJECT

public:
    CHistoryPage(Ptr<ISettingsPlugin> const& a_settings, QWidget* a_parent);

protected slots:
    void onLinkActivated(QString const& a_link);

private slots:
    void onPasswordEdited(QString const& a_password);

private:
    void setHistoryPassword(QString const& a_password);

    QLineEdit* m_password;
    QLabel* m_historyDefaultPropertiesLabel;
};
