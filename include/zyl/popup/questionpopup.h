#pragma once

#include <weftline/defer/defer_base.h>
#include <weftline/reference/ptr.h>
#include <zyl/popup/popupwindow.h>

#include <QHash>
#include <QMessageBox>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;

// A question with up to four standard buttons. The answer comes as a
// signal and, when the creator asked for one, through a deferred; a
// question that goes without an answer fails that deferred.
class CQuestionPopup : public CPopupWindow
{
    Q_OBJECT
public:
    CQuestionPopup(QString const& a_caption, QString const& a_text, Ptr<IGuiCore> const& a_guiCore,
        PopupPosition a_position, QMessageBox::StandardButtons a_buttons, bool a_showCheckBox, bool a_closeOnClick);
    ~CQuestionPopup() override;

    QString id() const override;

    // Replaces an earlier deferred.
    Ptr<defer::defer_base> createDefer();
    // Plain text unless the creator, having escaped what it inserts, asks
    // for rich text.
    void setMessage(QString const& a_text, Qt::TextFormat a_format = Qt::PlainText);
    QString questionText() const;
    Qt::TextFormat questionFormat() const;
    // Null for a kind that was not requested.
    QPushButton* getButton(QMessageBox::StandardButton a_kind) const;
    QPushButton* addButton(QMessageBox::StandardButton a_kind, char const* a_slot, bool a_closeOnClick);
    // The "do not ask again" box; false when it is not shown.
    bool dontAskAgain() const;

signals:
    void accepted();
    void rejected();
    void ignored();

public slots:
    void onAccepted();
    void onRejected();
    void onIgnored();
    void updateStep(qreal a_step) override;

protected:
    QLabel* questionLabel() const { return m_label; }

private:
    // Fails the open deferred, if any.
    void failOpenDeferred();

    Ptr<defer::defer_base> m_deferred;
    QHash<int, QPushButton*> m_buttons;
    QLabel* m_label;
    QHBoxLayout* m_buttonRow;
    QCheckBox* m_dontAsk = nullptr;
};
