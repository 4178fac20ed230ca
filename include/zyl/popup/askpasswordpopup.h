#pragma once

#include <weftline/defer/defer_base.h>
#include <weftline/reference/ptr.h>
#include <zyl/popup/popupwindow.h>

class IAccount;
class QCheckBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;

// Asks for the password of a protocol account whose password was refused.
// The deferred completes with the typed password, or fails on "Отключить"
// and when the pop-up goes without an answer, also when the account is
// switched off meanwhile.
class CAskPasswordPopup : public CPopupWindow
{
    Q_OBJECT
public:
    CAskPasswordPopup(Ptr<IGuiCore> const& a_guiCore, Ptr<IAccount> const& a_account);
    ~CAskPasswordPopup() override;

    QString id() const override;
    Ptr<defer::defer_base> result() const { return m_result; }

public slots:
    void onAccepted();
    void onRejected();

private slots:
    void onAccountChanged();

protected:
    // Return or Enter presses the focused button, or else "Подключиться".
    void keyPressEvent(QKeyEvent* a_event) override;

private:
    void failOpenResult();

    QPushButton* m_connect = nullptr;
    QLineEdit* m_password;
    Ptr<IAccount> m_account;
    QCheckBox* m_remember;
    Ptr<defer::defer_base> m_result;
};
