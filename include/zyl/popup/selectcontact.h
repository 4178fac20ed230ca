#pragma once

#include <weftline/reference/ptr.h>
#include <weftline/sequence/deferred_result.h>
#include <zyl/kernel/icontact.h>
#include <zyl/popup/popupwindow.h>

#include <QList>

class IZylContact;
class QComboBox;
class QLabel;

// Asks which protocol contact of a Zyl contact to use. The result completes
// with the choice, or fails on Cancel, on an invalid choice, and when the
// pop-up goes without an answer.
class CSelectContact : public CPopupWindow
{
    Q_OBJECT
public:
    CSelectContact(Ptr<IZylContact> const& a_contact, QString const& a_prompt, Ptr<IGuiCore> const& a_guiCore,
        PopupPosition a_position, QString const& a_title);
    ~CSelectContact() override;

    QString id() const override;

    sequence::deferred_result<Ptr<IContact>> result() const { return m_result; }
    QComboBox* choiceBox() const { return m_choice; }

signals:
    void accepted(ContactPtr a_contact);
    void rejected();

public slots:
    void updateStep(qreal a_step) override;
    void onAccpted();
    void onRejected();

private:
    void failOpenResult();

    Ptr<IZylContact> m_contact;
    QLabel* m_label;
    QComboBox* m_choice;
    sequence::deferred_result<Ptr<IContact>> m_result;
    QList<Ptr<IContact>> m_contacts;
};
