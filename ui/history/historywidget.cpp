#include <zyl/historyviewer/historywidget.h>

#include <zyl/gui/iguiplugin.h>

#include <QCoreApplication>

namespace {
char const kHistoryTitle[] = QT_TRANSLATE_NOOP("QObject", "История: ");
} // namespace

HistoryWidget::HistoryWidget(Ptr<IGuiPlugin> const& a_plugin, Ptr<IZylContact> const& a_contact, QWidget* a_parent)
    : QWidget(a_parent)
    , m_plugin(a_plugin)
    , m_contact(a_contact)
{
    setWindowTitle(
        QCoreApplication::translate("QObject", kHistoryTitle) + (m_contact ? m_contact->caption() : QString()));
}
