/*
 * Runs a history query for one contact and shows its messages as they arrive. The constructor, the
 * period menu, the calendar and the search button lead to startSearch(), which drops the old
 * query, builds a new one from the stored dates, the typed text and the contact's talkers,
 * connects its signals and starts it. From then on the query drives the widget: its messages go to
 * the view and are counted, and progress() turns its counters into the status line. The shared
 * state is m_query, null while there is no query to ask.
 */
#include <zyl/historyviewer/historywidget.h>

#include "historycalendar.h"
#include "historyperiod.h"
#include "searchrow.h"
#include <weftline/application/wall_clock.h>
#include <weftline/logger/log.h>
#include <weftline/notification/notification_event.h>
#include <weftline/reference/asserter.h>
#include <zyl/application/izylapplication.h>
#include <zyl/gui/iguicore.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/plugin/ipluginmanager.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/plugins/ihistoryplugin.h>
#include <zyl/plugins/izylserverplugin.h>

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

char const kTitle[] = QT_TRANSLATE_NOOP("QObject", "История: %1, %2 – %3");
char const kSearch[] = QT_TRANSLATE_NOOP("QObject", "Поиск");
char const kWeek[] = QT_TRANSLATE_NOOP("QObject", "Неделя");
char const kMonth[] = QT_TRANSLATE_NOOP("QObject", "Месяц");
char const kCustom[] = QT_TRANSLATE_NOOP("QObject", "Период...");
char const kStop[] = QT_TRANSLATE_NOOP("QObject", "Стоп");
char const kNoServiceHeader[] = QT_TRANSLATE_NOOP("QObject", "Нет соединения с ZYL сервером");
char const kNoServiceText[]
    = QT_TRANSLATE_NOOP("QObject", " Вам будет показана история общения сохраненная на Вашем компьютере.");
char const kErrorHeader[] = QT_TRANSLATE_NOOP("QObject", "Ошибка запроса к серверу ZYL");
char const kErrorText[] = QT_TRANSLATE_NOOP("QObject", "При обработке истории возникла ошибка");
// After each marker stands a literal percent sign: 40 and 25 read as 40% and 25%.
char const kProgress[] = QT_TRANSLATE_NOOP("QObject", "Загруженно Бесед %1%  ,  сообщений %2%");
char const kNothingFound[] = QT_TRANSLATE_NOOP("QObject", "Ничего не найдено: «%1»");

constexpr int kWidth = 600;
constexpr int kHeight = 400;

QString translated(char const* a_text)
{
    return QCoreApplication::translate("QObject", a_text);
}

// 100 while nothing is requested yet.
int percentOf(int a_received, int a_requested)
{
    // Cut down, not rounded: 199 of 200 gives 99, so 100 means all has arrived, which progress()
    // relies on.
    return a_requested == 0 ? 100 : int(double(a_received) * 100.0 / double(a_requested));
}

} // namespace

HistoryWidget::HistoryWidget(Ptr<IGuiPlugin> const& a_plugin, Ptr<IZylContact> const& a_contact,
    HistoryViewFactory const& a_views, QWidget* a_parent)
    : QWidget(a_parent)
    , m_contact(a_contact)
    , m_plugin(a_plugin)
{
    ZYL_ASSERT(m_contact);
    ZYL_ASSERT(a_views);
    resize(kWidth, kHeight);
    // First, since the view is added to the layout made here and the search started below reads
    // the search line.
    buildControls();
    m_view = a_views(m_plugin, this);
    ZYL_ASSERT(m_view);
    layout()->addWidget(m_view->widget());

    m_ZylCore = m_plugin ? m_plugin->core() : Ptr<IZylCore>();
    ZYL_ASSERT(m_ZylCore);
    Ptr<IZylApplication> const application = m_ZylCore->application();
    if (Ptr<IGuiCore> const gui = application ? application->guiCore() : Ptr<IGuiCore>()) {
        gui->setupPalette(this);
        gui->moveToCenter(this);
    }
    // Starts the first search at once, so the core and the view must be set by now.
    setPeriodMonth();

    m_calendar = new CHistoryCalendar(this);
    ZYL_ASSERT(connect(m_calendar, &QDialog::accepted, this, &HistoryWidget::historyCalendarAccepted));
}

HistoryWidget::~HistoryWidget() = default;

// Esc closes the viewer, as it does a dialog; the search line passes it on.
void HistoryWidget::keyPressEvent(QKeyEvent* a_event)
{
    if (a_event->key() == Qt::Key_Escape && a_event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(a_event);
}

void HistoryWidget::buildControls()
{
    SearchRow const row(this, translated(kSearch), [this] { startSearch(); },
        { { translated(kWeek), [this] { setPeriodWeek(); } }, { translated(kMonth), [this] { setPeriodMonth(); } },
            { translated(kCustom), [this] { setPeriodCustom(); } }, { translated(kStop), [this] { stopSearch(); } } });
    lineEditSearch = row.line;
    buttonSearch = row.button;
    auto* const column = new QVBoxLayout(this);
    column->addLayout(row.layout);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setRange(0, 100);
    column->addWidget(m_progressBar);
    m_statusLabel = new QLabel(this);
    // It repeats the typed text.
    m_statusLabel->setTextFormat(Qt::PlainText);
    column->addWidget(m_statusLabel);
}

void HistoryWidget::startSearch()
{
    // Cuts off the old query first, or its late messages would mix with the new ones.
    stopSearch();
    QString const dayFormat = QStringLiteral("dd.MM.yyyy");
    // One arg() call with three strings fills the markers in a single pass, so a percent sign and
    // digit in the caption stay as they are.
    setWindowTitle(
        translated(kTitle).arg(m_contact->caption(), m_dateFrom.toString(dayFormat), m_dateTill.toString(dayFormat)));
    ZYL_ASSERT(m_ZylCore);
    warnWithoutService();

    Ptr<IHistoryQuery> const query = createQuery();
    if (!query) {
        // An account without a history answers no query: reported like a
        // query that failed, and the viewer stays open and empty.
        LOG_WARN << L"The history gave no query for the viewer";
        m_view->clear();
        onError();
        return;
    }
    m_query = query;
    // Both days count whole, in local time: 15 April to 15 May runs from 00:00:00 on the first to
    // 23:59:59 on the last.
    m_query->setPeriod(QDateTime(m_dateFrom, QTime(0, 0, 0, 0), Qt::LocalTime),
        QDateTime(m_dateTill, QTime(23, 59, 59, 0), Qt::LocalTime));
    // Kept apart from the line, whose text may change while the answer is awaited.
    m_pattern = lineEditSearch->text();
    m_shown = 0;
    m_query->setPattern(m_pattern);
    for (Ptr<IIterator<IContact>> contacts = m_contact->contactsIterator(); contacts && contacts->isValid();
         contacts->next())
        m_query->addTalker(Ptr<ITalker>(contacts->value()));

    QObject* const source = m_query->getQObject();
    // Direct slots run inside the query's own emission, queued ones on a later turn of the event
    // loop. The signal names are plain text matched at run time, so they must repeat the declared
    // signatures: a mismatch makes connect() fail, not the build.
    ZYL_ASSERT(connect(source, SIGNAL(conversation(ConversationPtr)), this, SLOT(onConversation(ConversationPtr)),
        Qt::DirectConnection));
    ZYL_ASSERT(connect(source, SIGNAL(message(MessagePtr)), this, SLOT(onMessage(MessagePtr)), Qt::DirectConnection));
    ZYL_ASSERT(connect(source, SIGNAL(highlight(QString)), this, SLOT(onHighlight(QString)), Qt::QueuedConnection));
    ZYL_ASSERT(connect(source, SIGNAL(progress()), this, SLOT(progress()), Qt::QueuedConnection));
    ZYL_ASSERT(connect(source, SIGNAL(error()), this, SLOT(onError()), Qt::QueuedConnection));
    m_query->process();
    m_view->clear();
}

Ptr<IHistoryQuery> HistoryWidget::createQuery() const
{
    Ptr<IPluginManager> const manager = m_ZylCore->pluginManager();
    // Asked by name before the typed history() is used; a null at any step ends as a null query,
    // which startSearch() reports.
    if (!manager || !manager->_plugin(NPluginNames::history))
        return Ptr<IHistoryQuery>();
    Ptr<IHistoryPlugin> const history = manager->history();
    return history ? history->createQuery(m_contact->zylAccount()) : Ptr<IHistoryQuery>();
}

void HistoryWidget::warnWithoutService() const
{
    // By name: a kernel without the service client has none to ask.
    Ptr<IPluginManager> const manager = m_ZylCore->pluginManager();
    Ptr<IZylServerPlugin> const service
        = manager ? dyn_cast<IZylServerPlugin>(manager->_plugin(NPluginNames::zylServer)) : Ptr<IZylServerPlugin>();
    if (service && service->isAuthorize(m_contact->zylAccount()))
        return;
    // A missing service and an unauthorised account get the same notice, and the search goes on
    // after it.
    notification::post(translated(kNoServiceText), translated(kNoServiceHeader));
}

void HistoryWidget::stopSearch()
{
    if (m_query) {
        // The two nulls stand for all signals and all slots: everything from this query to the
        // widget is cut, while messages already shown stay.
        disconnect(m_query->getQObject(), nullptr, this, nullptr);
        m_query = nullptr;
    }
    m_progressBar->hide();
    m_statusLabel->clear();
}

void HistoryWidget::setPeriod(QDate a_from, QDate a_till)
{
    m_dateFrom = a_from;
    m_dateTill = a_till;
}

void HistoryWidget::setText(QString a_text)
{
    lineEditSearch->setText(a_text);
}

void HistoryWidget::onConversation(ConversationPtr a_conversation)
{
    ZYL_ASSERT(a_conversation);
    progress();
}

void HistoryWidget::onMessage(MessagePtr a_message)
{
    ZYL_ASSERT(a_message);
    m_view->addMessage(a_message);
    // Counted before progress(), or a single message that completes a search would be reported as
    // nothing found.
    ++m_shown;
    progress();
}

void HistoryWidget::progress()
{
    // A queued call posted before stopSearch() may still arrive after it, when there is no query
    // to ask.
    if (!m_query)
        return;
    int const conversations
        = percentOf(m_query->numberOfReceivedConversation(), m_query->numberOfRequestedConversation());
    int const messages = percentOf(m_query->numberOfReceivedMessages(), m_query->numberOfRequestedMessages());
    // A search reports its progress once its answer came: everything asked
    // for has arrived and nothing was shown, so nothing was found.
    bool const foundNothing = !m_pattern.isEmpty() && m_shown == 0 && conversations == 100 && messages == 100;
    // A search without hits, 0 of 0 in both counts, gives 100 and 100 with nothing shown, and so
    // the text for nothing found.
    m_statusLabel->setText(foundNothing ? translated(kNothingFound).arg(m_pattern)
                                        : translated(kProgress).arg(conversations).arg(messages));
}

void HistoryWidget::onHighlight(QString) { }

void HistoryWidget::setPeriodDay()
{
    startPeriod(EHistoryPeriod::Day);
}

void HistoryWidget::setPeriodWeek()
{
    startPeriod(EHistoryPeriod::Week);
}

void HistoryWidget::setPeriodMonth()
{
    startPeriod(EHistoryPeriod::Month);
}

void HistoryWidget::startPeriod(EHistoryPeriod a_period)
{
    QPair<QDate, QDate> const period = historyPeriod(a_period, timeSeam::currentDate());
    // Stored first: startSearch() takes its dates from the members.
    setPeriod(period.first, period.second);
    startSearch();
}

void HistoryWidget::setPeriodCustom()
{
    // Returns at once; Ok leads to historyCalendarAccepted(), while Cancel leaves the period and
    // the running search alone.
    m_calendar->show();
}

void HistoryWidget::onError()
{
    notification::post(translated(kErrorText), translated(kErrorHeader));
}

void HistoryWidget::historyCalendarAccepted()
{
    setPeriod(m_calendar->from()->selectedDate(), m_calendar->to()->selectedDate());
    startSearch();
}
