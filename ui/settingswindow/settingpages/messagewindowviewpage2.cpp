/*
 * Lets the user choose the message window's theme, colours, font and smile set. Choices go into
 * the settings, and onSettingsChanged answers the resulting signal by refreshing the variant list,
 * the font button or the smile preview. The constructor calls the same handler directly to show
 * the stored font and smile set, so first display and later changes share one path.
 */
#include "messagewindowviewpage2.h"

#include "smile_set.h"
#include "smilesitemdelegate.h"
#include <weftline/reference/asserter.h>
#include <zyl/application/izylapplication.h>
#include <zyl/gui/iguicore.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

#include <QFont>
#include <QFontDialog>
#include <QMovie>

namespace {

using namespace NSettings;

// Text that cannot be parsed gives the application's default font, so callers need no error check.
QFont parsedFont(QString const& a_description)
{
    QFont font;
    if (!font.fromString(a_description))
        return QFont();
    return font;
}

} // namespace

CMessageWindowViewPage2::CMessageWindowViewPage2(Ptr<ISettingsPlugin> const& a_settingsPlugin, QWidget* a_parent)
    : TSettingsPage(a_settingsPlugin, a_parent, tr("Окно сообщений"))
{
    bool const shared = true;
    m_page.m_messageWindowThemeListWidget->init(a_settingsPlugin, NMessageWindow::theme, NMessageWindow::groupName,
        guiCore()->getMessageWindowThemes(), shared);
    m_page.m_messageWindowThemeVariantListWidget->hide();
    m_page.m_smileSetsListWidget->init(a_settingsPlugin, NMessageWindow::smileSet, NMessageWindow::groupName,
        CSmileSet::getSmileGroups(application()->imagePathResolver()));
    m_page.m_textColorButton->init(a_settingsPlugin, NText::color, NText::groupName);
    m_page.m_backColorButton->init(a_settingsPlugin, NText::backgroundColor, NText::groupName);

    ZYL_ASSERT(connect(a_settingsPlugin->getQObject(), SIGNAL(settingChanged(QString, QString, QVariant)), this,
        SLOT(onSettingsChanged(QString, QString, QVariant))));
    ZYL_ASSERT(connect(m_page.m_fontButton, SIGNAL(clicked(bool)), this, SLOT(onFontButtonClicked())));
    initSmileSchemas();
    // Nothing has changed yet; the stored font is passed in by hand to give the button its first
    // text.
    onSettingsChanged(
        NText::familyFont, NText::groupName, a_settingsPlugin->setting(NText::familyFont, NText::groupName));
}

void CMessageWindowViewPage2::onSettingsChanged(
    QString const& a_settingName, QString const& a_settingGroup, QVariant const& a_settingValue)
{
    if (a_settingName == NMessageWindow::smileSet && a_settingGroup == NMessageWindow::groupName)
        showSmiles();
    if (a_settingName == NMessageWindow::theme && a_settingGroup == NMessageWindow::groupName) {
        SettingList* const variants = m_page.m_messageWindowThemeVariantListWidget;
        // The variants are looked up for the theme carried by the signal. The list is filled again
        // each time, because the names belong to one theme.
        QStringList const names = guiCore()->getMessageWindowThemeVariants(a_settingValue.toString());
        if (names.isEmpty()) {
            variants->hide();
            variants->reset();
            // A theme without variants stores an empty one, so the previous theme's variant does
            // not linger in the settings.
            settings()->setSharedSetting(NMessageWindow::themeVariant, QString(), NMessageWindow::groupName);
        } else {
            variants->init(settings(), NMessageWindow::themeVariant, NMessageWindow::groupName, names, true);
            variants->show();
        }
    }
    if (a_settingName == NText::familyFont && a_settingGroup == NText::groupName) {
        QFont const font = parsedFont(a_settingValue.toString());
        // The button shows family and point size: Sans Serif at 10 points reads "Sans Serif,10".
        m_page.m_fontButton->setText(font.family() + QStringLiteral(",%1").arg(font.pointSize()));
    }
}

void CMessageWindowViewPage2::onFontButtonClicked()
{
    bool accepted = false;
    // The dialog opens on the stored font. Cancelling leaves accepted false and stores nothing;
    // after a choice the button text follows from the setting's change signal.
    QFont const font = QFontDialog::getFont(
        &accepted, parsedFont(settings()->setting(NText::familyFont, NText::groupName).toString()), this);
    if (accepted)
        settings()->setSetting(NText::familyFont, font.toString(), NText::groupName);
}

void CMessageWindowViewPage2::initSmileSchemas()
{
    SettingList* const sets = m_page.m_smileSetsListWidget;
    QString const stored = settings()->setting(NMessageWindow::smileSet, NMessageWindow::groupName).toString();
    // The stored name must match exactly, including case. If no listed set has that name, the
    // first entry is selected instead.
    QList<QListWidgetItem*> const found = sets->findItems(stored, Qt::MatchExactly | Qt::MatchCaseSensitive);
    sets->setCurrentItem(found.isEmpty() ? sets->item(0) : found.first());
    // The value 0 is a mere filler: the smile branch ignores it and showSmiles reads the name from
    // the settings.
    onSettingsChanged(NMessageWindow::smileSet, NMessageWindow::groupName, 0);
}

void CMessageWindowViewPage2::showSmiles()
{
    QListWidget* const preview = m_page.m_smileIconSetListWidget;
    preview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    guiCore()->setupScrollBar(preview);
    preview->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    QString const name = settings()->setting(NMessageWindow::smileSet, NMessageWindow::groupName).toString();
    QListWidgetItem* const noSmiles = m_page.m_smileSetsListWidget->item(0);
    // The first entry of the set list stands for no smiles, and choosing it hides the preview.
    // This is settled before the early return below, so it also works when the name yields no set.
    preview->setVisible(!noSmiles || name != noSmiles->text());
    ISmileSet* const set = guiCore()->getSmileSet(name);
    if (!set)
        return;
    preview->clear();
    // All cells take the size of the largest smile, which gives an even grid.
    QSize const cell = set->maximumSize();
    preview->setGridSize(cell);
    preview->setItemDelegate(new CSmilesItemDelegate(preview));
    for (int id = 0; id < set->count(); ++id) {
        QMovie* const smile = set->smileById(id);
        // Only the movie's current frame is shown, cut from its top left corner. A missing smile
        // still gets an item with an empty icon, so that item 3 remains smile 3.
        QPixmap const frame = smile ? smile->currentPixmap().copy(QRect(QPoint(0, 0), cell)) : QPixmap();
        preview->addItem(new QListWidgetItem(QIcon(frame), QString()));
    }
}
