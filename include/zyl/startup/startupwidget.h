#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/gui/iloginplugin.h>
#include <zyl/gui/settingtabs.h>
#include <zyl/protocol/iaccountsettings.h>

#include <QGraphicsItemAnimation>
#include <QList>
#include <QTimeLine>
#include <QWidget>

class CProtocolItem;
class CSceneEventFilter;
class IGuiCore;
class IZylCore;
class QCheckBox;
class QGraphicsPixmapItem;
class QGraphicsProxyWidget;
class QGraphicsScene;
class QGraphicsTextItem;
class QGraphicsView;
class QGridLayout;
class QLineEdit;

// The start-up screen: login, password, the two check boxes and one button
// per protocol on a graphics scene over a background picture. A log-in
// request that passes its checks is reported with accepted(). Closing the
// screen before a Zyl account is active quits the program.
class CStartUpWidget : public QWidget
{
    Q_OBJECT
public:
    CStartUpWidget(Ptr<IGuiCore> const& a_guiCore, Ptr<ILoginPlugin> const& a_loginPlugin, QWidget* a_parent = nullptr);
    ~CStartUpWidget() override;

    void setDefault(QString const& a_login, QString const& a_password, bool a_savePassword, bool a_autoLogin,
        QString const& a_protocolId);
    QString login() const;
    QString pwd() const;
    bool autoLogin() const;
    bool savePassword() const;
    // Tells, beside the password field, that the server did not accept the
    // password; the note goes once the password is edited.
    void showPasswordRefused();

    // Read by the login plug-in after accepted().
    QString m_protocolId;
    AccountSettings m_accountSettings;

signals:
    void accepted();
    void showSettings(SettingTabs tab, bool a_canCange);

public slots:
    void setPassword(QString const& a_password);
    void setLogin(QString const& a_login);
    void setZYLEnabled(bool a_enabled);

protected:
    void closeEvent(QCloseEvent* a_event) override;
    // Return or Enter on a check box, or with nothing in focus, signs on.
    void keyPressEvent(QKeyEvent* a_event) override;

private slots:
    void onLoginChanged(QString const& a_login);
    void onLoginReturnPressed();
    void onPasswordReturnPressed();
    void onAutoLoginChecked(int a_state);
    void onAccepted(CProtocolItem* a_item);
    void showSettings();
    void onItemClicked(QGraphicsItem* a_item);
    void onItemSettingsClicked(CProtocolItem* a_item);
    void onAccountSettingsSuccess(AccountSettings a_settings);
    void onAccountSettingsExit();

private:
    void arrange();
    void buildProtocolButtons();
    void resetProtocolButtons();
    bool isLoginCorrect(QString const& a_login);
    void createAccountSettingsItem(AccountSettings const& a_settings);
    QPixmap guiPixmap(QString const& a_name) const;

    Ptr<IZylCore> m_core;
    Ptr<IGuiCore> m_guiCore;
    QGridLayout* m_layout;
    QGraphicsScene* m_scene;
    QGraphicsView* m_view;
    QPixmap* m_background;
    QGraphicsTextItem* m_settingsLabel;
    QGraphicsTextItem* m_versionItem;
    QGraphicsTextItem* m_loginCaptionItem;
    QLineEdit* m_loginLineEdit;
    QGraphicsProxyWidget* m_loginProxy;
    QGraphicsTextItem* m_pwdCaptionItem;
    QLineEdit* m_pwdLineEdit;
    QGraphicsProxyWidget* m_pwdProxy;
    QGraphicsTextItem* m_pwdRefusedItem;
    QCheckBox* m_chckbxSavePassword;
    QGraphicsProxyWidget* m_savePasswordProxy;
    QGraphicsPixmapItem* m_upperLine;
    QGraphicsPixmapItem* m_lowerLine;
    QCheckBox* m_chckbxAutoLogin;
    QGraphicsProxyWidget* m_autoLoginProxy;
    QList<CProtocolItem*> m_protocolItems;
    CSceneEventFilter* m_eventFilter;
    QTimeLine m_timeLine;
    QGraphicsItemAnimation m_animation;
    QGraphicsProxyWidget* m_accountSettingsItem = nullptr;
    Ptr<ILoginPlugin> m_loginPlugin;
};
