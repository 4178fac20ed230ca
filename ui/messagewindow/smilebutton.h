#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/gui/iguiplugin.h>

#include <QList>
#include <QPair>
#include <QTimer>
#include <QToolButton>

#include <memory>

class CSmileSelectWidget;
class ISmileSet;

// The smile button of a chat page: it draws as many smiles of the current
// set as fit and names the one clicked; its menu is the smile picker.
class CSmileButton : public QToolButton
{
    Q_OBJECT
public:
    CSmileButton(Ptr<IGuiPlugin> const& a_plugin, QWidget* a_parent);
    ~CSmileButton() override;

    CSmileSelectWidget* picker() const { return m_picker.get(); }

signals:
    void clicked(QString a_smile);

protected:
    void mousePressEvent(QMouseEvent* a_event) override;
    void mouseMoveEvent(QMouseEvent* a_event) override;
    void paintEvent(QPaintEvent* a_event) override;

private slots:
    void onTimer();

private:
    ISmileSet* smileSet() const;

    std::unique_ptr<CSmileSelectWidget> m_picker;
    // Where each smile was drawn at the last paint, in drawing order.
    QList<QPair<QRect, QString>> m_drawn;
    QString m_hovered;
    Ptr<IGuiPlugin> m_plugin;
    QTimer m_timer;
};
