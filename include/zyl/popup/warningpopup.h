#pragma once

#include <zyl/popup/popupgraphicswindow.h>

class CPopupMessageItem;

// A caption and a text on a pale red card for 18 seconds, or until the
// first click into it.
class CWarningPopup : public CPopupGraphicsWindow
{
    Q_OBJECT
public:
    explicit CWarningPopup(Ptr<IGuiCore> const& a_guiCore);
    ~CWarningPopup() override;

    // "msgWarning" and the card's text: an identical warning is refused.
    QString id() const override;

    void setWarning(QString const& a_caption, QString const& a_text);

private slots:
    void onLifeTimer();

protected:
    bool eventFilter(QObject* a_watched, QEvent* a_event) override;

private:
    void arrange();

    CPopupMessageItem* m_card = nullptr;
};
