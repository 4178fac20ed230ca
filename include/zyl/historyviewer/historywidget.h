#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/gui/iguiplugin.h>
#include <zyl/historyviewer/ihistoryview.h>
#include <zyl/kernel/iconversation.h>
#include <zyl/kernel/imessage.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugins/ihistoryquery.h>

#include <QDate>
#include <QWidget>

class CHistoryCalendar;
enum class EHistoryPeriod;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QProgressBar;
class QToolButton;

// The history viewer of one Zyl contact: a top-level window that runs one
// history query at a time over all of the contact's protocol contacts, for a
// period of whole days and an optional text, and shows what it finds. A new
// viewer searches the last month at once.
class HistoryWidget : public QWidget
{
    Q_OBJECT
public:
    HistoryWidget(Ptr<IGuiPlugin> const& a_plugin, Ptr<IZylContact> const& a_contact, HistoryViewFactory const& a_views,
        QWidget* a_parent);
    ~HistoryWidget() override;

    Ptr<IZylContact> contact() const { return m_contact; }
    QDate dateFrom() const { return m_dateFrom; }
    QDate dateTill() const { return m_dateTill; }
    IHistoryView* view() const { return m_view; }
    CHistoryCalendar* calendar() const { return m_calendar; }

public slots:
    void startSearch();
    void stopSearch();
    void setPeriod(QDate a_from, QDate a_till);
    void setText(QString a_text);

protected slots:
    void onConversation(ConversationPtr a_conversation);
    void onMessage(MessagePtr a_message);
    void progress();
    void onHighlight(QString a_text);
    void setPeriodDay();
    void setPeriodWeek();
    void setPeriodMonth();
    void setPeriodCustom();
    void onError();

protected:
    void keyPressEvent(QKeyEvent* a_event) override;

private slots:
    void historyCalendarAccepted();

private:
    void buildControls();
    Ptr<IHistoryQuery> createQuery() const;
    void warnWithoutService() const;
    void startPeriod(EHistoryPeriod a_period);

    QLineEdit* lineEditSearch = nullptr;
    QToolButton* buttonSearch = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QDate m_dateFrom;
    QDate m_dateTill;
    IHistoryView* m_view = nullptr;
    Ptr<IHistoryQuery> m_query;
    // The text the running query searches for, and the messages it showed.
    QString m_pattern;
    int m_shown = 0;
    Ptr<IZylContact> m_contact;
    Ptr<IGuiPlugin> m_plugin;
    Ptr<IZylCore> m_ZylCore;
    CHistoryCalendar* m_calendar = nullptr;
    QLabel* m_statusLabel = nullptr;
};
