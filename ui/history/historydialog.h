#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/gui/iguiplugin.h>
#include <zyl/historyviewer/ihistoryview.h>
#include <zyl/kernel/imessage.h>
#include <zyl/kernel/izyltalker.h>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

enum class EHistoryPeriod;
class QLineEdit;

// A simpler history window: a search line and a view over a period that it
// only stores; it runs no query of its own.
class CHistoryDialog : public QWidget
{
    Q_OBJECT
public:
    CHistoryDialog(Ptr<IGuiPlugin> const& a_plugin, HistoryViewFactory const& a_views, QWidget* a_parent);
    ~CHistoryDialog() override;

    QDate dateFrom() const { return m_dateFrom; }
    QDate dateTill() const { return m_dateTill; }
    QList<Ptr<IZylTalker>> talkers() const { return m_talkers; }
    IHistoryView* view() const { return m_view; }

    // dt in the format its distance from today calls for.
    QString dateFormat(QDateTime const& a_time) const;

public slots:
    void setTalkers(QList<Ptr<IZylTalker>> a_list);
    void setPeriod(QDate a_from, QDate a_till);
    void setText(QString a_text);
    void startSearch();

protected slots:
    void clear();
    void addMessage(Ptr<IMessage> a_message);
    void setPeriodDay();
    void setPeriodWeek();
    void setPeriodMonth();
    void setPeriodCustom();

private:
    void storePeriod(EHistoryPeriod a_period);

    QLineEdit* m_search = nullptr;
    IHistoryView* m_view = nullptr;
    QList<Ptr<IZylTalker>> m_talkers;
    QDate m_dateFrom;
    QDate m_dateTill;
    Ptr<IGuiPlugin> m_plugin;
    QString m_text;
};
