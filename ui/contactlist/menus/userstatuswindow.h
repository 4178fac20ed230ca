#pragma once

#include <weftline/reference/ptr.h>

#include <QWidget>

class IZylCore;
class QLineEdit;
class QPushButton;
class QTextEdit;

// The pop-up in which the user picks the extended-status icon of the active
// Zyl account and writes its header and text; "Ок" saves, anything else
// closes it unchanged. It deletes itself when closed.
class CUserStatusWindow : public QWidget
{
    Q_OBJECT
public:
    // The grid cell that stands for no extended status.
    static constexpr int kNoIconIndex = 34;

    explicit CUserStatusWindow(Ptr<IZylCore> const& a_core);

    int iconIndex() const { return m_iconIndex; }

public slots:
    void okButtonPressed();
    void cancelButtonPressed();

protected:
    void saveStatus();

    void paintEvent(QPaintEvent* a_event) override;
    void mouseReleaseEvent(QMouseEvent* a_event) override;
    void showEvent(QShowEvent* a_event) override;
    bool eventFilter(QObject* a_watched, QEvent* a_event) override;

private:
    Ptr<IZylCore> m_core;
    QLineEdit* m_headerEdit = nullptr;
    QTextEdit* m_textEdit = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    int m_iconIndex = kNoIconIndex;
};
