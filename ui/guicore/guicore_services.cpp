/*
 * Gives the windows their shared looks: status colours, text widths, icons, smile sets and message
 * themes. File locations come from the image path resolver, and lookups that need it return
 * something empty when it is absent. setupPalette gives a widget the current icon and records it
 * in m_iconWidgets, which changeWidgetsIcon goes through when the state changes. Smile sets are
 * loaded on first request and kept by name in m_smileSets.
 */
#include <zyl/guicore/guicore.h>

#include "smile_set.h"
#include <zyl/application/iimagepathresolver.h>
#include <zyl/application/iimagerepository.h>
#include <zyl/application/izylapplication.h>
#include <zyl/controls/truncatestring.h>
#include <zyl/controls/workarea.h>
#include <zyl/kernel/iaccountbase.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QWidget>

namespace {

constexpr int kGuiCoreTextMargin = 5;
char const kGuiCoreOfflinePicture[] = "zyloffline.png";
// This source text is also the translation key; getSmileSet compares names with its translated
// form.
char const kGuiCoreNoSmiles[] = QT_TRANSLATE_NOOP("QObject", "Без смайлов");
QString const kGuiCoreVariantsFolder = QStringLiteral("/Contents/Resources/Variants");

// Both ends of the range belong to it.
struct GuiCoreStatusColour
{
    int first;
    int last;
    QColor colour;
};

// The ranges do not overlap and leave no gap from -1 to 8, so the order of the rows does not
// affect the result.
GuiCoreStatusColour const kGuiCoreStatusColours[] = {
    { -1, 1, QColor(135, 134, 133) },
    { 2, 2, QColor(153, 127, 165) },
    { 3, 4, QColor(244, 119, 77) },
    { 5, 6, QColor(253, 228, 139) },
    { 7, 8, QColor(126, 202, 90) },
};
QColor const kGuiCoreOtherStatusColour(0, 0, 255);

// Smile sets and themes are named by per-account settings, which the
// service copy writes too: only a plain folder name may pick a folder.
bool isPlainFolderName(QString const& a_name)
{
    // The name becomes one step of a path: "../x" is refused for its slash, while ".x" passes as
    // an ordinary folder name.
    return !a_name.isEmpty() && a_name != QLatin1String(".") && a_name != QLatin1String("..")
        && !a_name.contains(QLatin1Char('/')) && !a_name.contains(QLatin1Char('\\'));
}

} // namespace

// Takes the first row that holds the value: 4 falls in the row from 3 to 4. Values below -1 or
// above 8 get the fallback colour.
QColor CGuiCore::colorByStatus(ContactStatus a_status)
{
    for (GuiCoreStatusColour const& row : kGuiCoreStatusColours) {
        if (a_status.value() >= row.first && a_status.value() <= row.last)
            return row.colour;
    }
    return kGuiCoreOtherStatusColour;
}

QString CGuiCore::truncateString(QString const& a_text, QFont const& a_font, int a_width)
{
    return zylTruncateString(a_text, a_font, a_width);
}

int CGuiCore::stringWidth(QString const& a_text, QFont const& a_font)
{
    // A text 40 pixels wide gives 45, and an empty one still gives 5.
    return QFontMetrics(a_font).horizontalAdvance(a_text) + kGuiCoreTextMargin;
}

void CGuiCore::moveToCenter(QWidget* a_widget)
{
    if (!a_widget)
        return;
    QRect const area = NControls::workArea();
    QRect const frame = a_widget->frameGeometry();
    // The frame's size is used so that the title bar and borders count too. With an area from 0 to
    // 1919 and a frame 400 wide, the left edge is 959 - 200 = 759.
    a_widget->move(
        (area.left() + area.right()) / 2 - frame.width() / 2, (area.top() + area.bottom()) / 2 - frame.height() / 2);
}

void CGuiCore::setupScrollBar(QAbstractScrollArea*) { }

// A missing core, account manager or active account each counts as not connected.
bool CGuiCore::isConnected()
{
    Ptr<IZylCore> const core = zylCore();
    Ptr<IAccountManager> const accounts = core ? core->accountManager() : Ptr<IAccountManager>();
    Ptr<IAccountBase> const active
        = accounts ? dyn_cast<IAccountBase>(accounts->activeZylAccount()) : Ptr<IAccountBase>();
    return active && active->IsConnected();
}

QIcon CGuiCore::windowIcon()
{
    Ptr<IImagePathResolver const> const paths = imagePathResolver();
    if (!paths)
        return QIcon();
    Ptr<IZylCore> const core = zylCore();
    Ptr<IAccountManager> const accounts = core ? core->accountManager() : Ptr<IAccountManager>();
    Ptr<IZylAccount> const active = accounts ? accounts->activeZylAccount() : Ptr<IZylAccount>();
    // Connected, the windows show the status the user set, as the tray
    // does: an "away" list no longer looks online.
    QString const path = isConnected() && active ? paths->statusIconPath(active->status().value())
                                                 : paths->guiPixmapPath(QString::fromLatin1(kGuiCoreOfflinePicture));
    Ptr<IImageRepository> const images = core ? core->imageRepository() : Ptr<IImageRepository>();
    // Without a repository the picture is loaded straight from its path.
    return QIcon(images ? images->pixmap(path) : QPixmap(path));
}

void CGuiCore::setupPalette(QWidget* a_widget)
{
    if (!a_widget)
        return;
    a_widget->setWindowIcon(windowIcon());
    // The entries are QPointers, so a widget destroyed later turns null by itself and
    // changeWidgetsIcon passes over it.
    m_iconWidgets.append(a_widget);
}

void CGuiCore::changeWidgetsIcon()
{
    // Worked out once, so the widgets all get the same icon in one pass.
    QIcon const icon = windowIcon();
    for (QPointer<QWidget> const& widget : qAsConst(m_iconWidgets)) {
        if (widget)
            widget->setWindowIcon(icon);
    }
}

ISmileSet* CGuiCore::getSmileSet(QString const& a_name)
{
    // The "no smiles" choice and names unfit for a folder both give null, so callers must be ready
    // for it.
    if (a_name == QCoreApplication::translate("QObject", kGuiCoreNoSmiles) || !isPlainFolderName(a_name))
        return nullptr;
    if (CSmileSet* const cached = m_smileSets.value(a_name))
        return cached;
    Ptr<IImagePathResolver const> const paths = imagePathResolver();
    auto* const set = new CSmileSet;
    if (paths)
        set->load(QDir(paths->smilesPath()).absoluteFilePath(a_name));
    // Kept so that a later call with this name gets the same object without reading the folder
    // again.
    m_smileSets.insert(a_name, set);
    return set;
}

// A setting without text ends in null as well, because an empty name is not a plain folder name.
ISmileSet* CGuiCore::getSmileSet()
{
    Ptr<ISettingsPlugin> const settings = settingsPlugin();
    if (!settings)
        return nullptr;
    return getSmileSet(
        settings->setting(NSettings::NMessageWindow::smileSet, NSettings::NMessageWindow::groupName).toString());
}

QStringList CGuiCore::getMessageWindowThemes()
{
    Ptr<IImagePathResolver const> const paths = imagePathResolver();
    if (!paths)
        return {};
    // Each sub-folder counts as a theme; its contents are not examined, and the order is whatever
    // the file system gives.
    return QDir(paths->messageThemes()).entryList(QDir::AllDirs | QDir::NoDotAndDotDot, QDir::NoSort);
}

QStringList CGuiCore::getMessageWindowThemeVariants(QString a_theme)
{
    Ptr<IImagePathResolver const> const paths = imagePathResolver();
    if (!paths || !isPlainFolderName(a_theme))
        return {};
    // The theme name is appended directly, so messageThemes() has to end with a separator.
    // Matching is case-sensitive, hence the two patterns: "a.css" and "a.CSS" are listed, "a.Css"
    // is not.
    return QDir(paths->messageThemes() + a_theme + kGuiCoreVariantsFolder)
        .entryList(
            { QStringLiteral("*.css"), QStringLiteral("*.CSS") }, QDir::Files | QDir::CaseSensitive, QDir::NoSort);
}
