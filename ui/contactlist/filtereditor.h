#pragma once

#include <weftline/plugin/cwrapperptr.h>

#include <QString>
#include <QWidget>

#include <chrono>

class QLineEdit;

// The filter line under the tree: a drawn hint until clicked, then a line
// whose text is applied a while after the last keystroke. Escape clears the
// filter at once; Return and leaving the line keep it.
class CFilterEditor : public QWidget, public CWrapperPtr
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kFilterDelay { 500 };

    CFilterEditor(QWidget* a_parent, Ptr<IZylCore> a_core);

    QString filter() const;
    QLineEdit* lineEdit() const { return m_lineEdit; }
    QSize sizeHint() const override;

signals:
    void needRefreshFilter(QString const& a_text);

public slots:
    void onTextEdited(QString a_text);

protected:
    bool eventFilter(QObject* a_watched, QEvent* a_event) override;
    void mouseReleaseEvent(QMouseEvent* a_event) override;
    void paintEvent(QPaintEvent* a_event) override;
    void timerEvent(QTimerEvent* a_event) override;

private:
    QLineEdit* m_lineEdit;
    int m_timerId = -1;
};
