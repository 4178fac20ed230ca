/*
 * Answers the icons of the two tool bar extension buttons from Qt's own picture files and leaves
 * the other icons to the Fusion style beneath. extensionPictures() chooses the files for an icon,
 * and standardIcon() reads them into one QIcon with several sizes. An empty file list means that
 * the icon is not handled here.
 */
#include "standardiconstyle.h"

#include <zyl/paths/picturereader.h>

#include <QGuiApplication>
#include <QPixmap>
#include <QStyleOption>

namespace {

// Qt's own pictures, each at three sizes.
QStringList qtPictures(QString const& a_pattern, std::initializer_list<int> a_sizes)
{
    // The pattern's %1 takes the size: "toolbar-ext-h-%1.png" with 8, 16 and 32 gives three paths
    // ending in toolbar-ext-h-8.png, -16.png and -32.png.
    QStringList files;
    for (int const size : a_sizes)
        files << QStringLiteral(":/qt-project.org/styles/commonstyle/images/") + a_pattern.arg(size);
    return files;
}

QStringList extensionPictures(QStyle::StandardPixmap a_icon, bool a_rightToLeft)
{
    if (a_icon == QStyle::SP_ToolBarHorizontalExtensionButton)
        return qtPictures(
            a_rightToLeft ? QStringLiteral("toolbar-ext-h-rtl-%1.png") : QStringLiteral("toolbar-ext-h-%1.png"),
            { 8, 16, 32 });
    // The vertical arrow has no right-to-left variant, so the direction does not matter here.
    if (a_icon == QStyle::SP_ToolBarVerticalExtensionButton)
        return qtPictures(QStringLiteral("toolbar-ext-v-%1.png"), { 5, 10, 20 });
    return {};
}

} // namespace

CStandardIconStyle::CStandardIconStyle()
    : QProxyStyle(QStringLiteral("fusion"))
{
    // What the message window's tabs tell styles apart by.
    setObjectName(baseStyle()->objectName());
}

QIcon CStandardIconStyle::standardIcon(
    StandardPixmap a_icon, QStyleOption const* a_option, QWidget const* a_widget) const
{
    // The option carries the direction of the widget being drawn; without one the application's
    // direction decides.
    bool const rightToLeft = a_option ? a_option->direction == Qt::RightToLeft : QGuiApplication::isRightToLeft();
    QStringList const files = extensionPictures(a_icon, rightToLeft);
    QIcon icon;
    for (QString const& file : files) {
        QPixmap const picture = QPixmap::fromImage(paths::readPicture(file));
        // One unreadable picture gives up the whole set, so an icon with some sizes missing is
        // never returned.
        if (picture.isNull())
            return QProxyStyle::standardIcon(a_icon, a_option, a_widget);
        icon.addPixmap(picture);
    }
    return files.isEmpty() ? QProxyStyle::standardIcon(a_icon, a_option, a_widget) : icon;
}
