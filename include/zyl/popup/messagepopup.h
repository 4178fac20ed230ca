#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/imessage.h>
#include <zyl/popup/popupgraphicswindow.h>

#include <QList>

class CPopupMessageItem;

// The one new-message pop-up: up to three cards, newest at the bottom. A
// click opens the sender's conversation and removes the sender's cards; a
// right click hides it and marks the shown messages read.
class CMessagePopup : public CPopupGraphicsWindow
{
    Q_OBJECT
public:
    explicit CMessagePopup(Ptr<IGuiCore> const& a_guiCore);
    ~CMessagePopup() override;

    QString id() const override;

    // A null message gives a card reading "test".
    void setNewMessage(Ptr<IMessage> const& a_message);

public slots:
    void closeItem(MessagePtr a_message);
    void closeItemsByContact(ContactPtr a_contact);
    void onMessageOpen(MessagePtr a_message);
    void onSettingsUpdated(QString const& a_settingName, QString const& a_settingGroup);

protected:
    bool eventFilter(QObject* a_watched, QEvent* a_event) override;

private:
    void fillCard(CPopupMessageItem* a_card, Ptr<IMessage> const& a_message);
    void arrange();
    void closeItemAt(int a_index);

    QList<CPopupMessageItem*> m_cards;
};
