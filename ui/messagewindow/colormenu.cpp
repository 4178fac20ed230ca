/*
 * Builds the colour entries once, in the constructor, and answers a chosen entry with at most one
 * activated() signal. The named entries share one slot, which finds the colour by the text of the
 * triggered action, and the last entry asks a replaceable dialog function. Both of these drop an
 * invalid colour, so an invalid one in the signal comes only from the entry for no colour.
 */
#include "colormenu.h"

#include <weftline/reference/asserter.h>

#include <QAction>
#include <QColorDialog>
#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>

namespace {

// Marked here and translated in the constructor; the context must be the same in both places for
// the translation to be found.
char const kNoColorEntry[] = QT_TRANSLATE_NOOP("QObject", "Нет");
char const kOtherColorEntry[] = QT_TRANSLATE_NOOP("QObject", "Другой");
constexpr int kSwatchSide = 32;

struct NamedColor
{
    char const* name;
    Qt::GlobalColor color;
};

// Every named colour of Qt but the two bitmap colours and transparency, in
// menu order; the names are shown untranslated.
NamedColor const kNamedColors[] = {
    { "White", Qt::white },
    { "Black", Qt::black },
    { "Red", Qt::red },
    { "Dark red", Qt::darkRed },
    { "Green", Qt::green },
    { "Dark green", Qt::darkGreen },
    { "Blue", Qt::blue },
    { "Dark blue", Qt::darkBlue },
    { "Cyan", Qt::cyan },
    { "Dark cyan", Qt::darkCyan },
    { "Magenta", Qt::magenta },
    { "Dark magenta", Qt::darkMagenta },
    { "Yellow", Qt::yellow },
    { "Dark yellow", Qt::darkYellow },
    { "Gray", Qt::gray },
    { "Dark gray", Qt::darkGray },
    { "Light gray", Qt::lightGray },
};

QPixmap swatch(QColor const& a_color)
{
    QPixmap picture(kSwatchSide, kSwatchSide);
    picture.fill(a_color);
    QPainter painter(&picture);
    // A one pixel pen draws one pixel past the given size, so 31 puts the frame on pixels 0 and 31
    // of the 32 pixel swatch.
    painter.drawRect(0, 0, kSwatchSide - 1, kSwatchSide - 1);
    return picture;
}

QColor askQtDialog(QWidget* a_parent)
{
    return QColorDialog::getColor(QColor(), a_parent);
}

} // namespace

CColorMenu::CColorMenu(QWidget* a_parent)
    : QMenu(a_parent)
    , m_dialog(askQtDialog)
{
    m_noColor = addAction(QCoreApplication::translate("QObject", kNoColorEntry));
    ZYL_ASSERT(connect(m_noColor, &QAction::triggered, this, &CColorMenu::noneActivated));
    addSeparator();
    for (NamedColor const& named : kNamedColors) {
        QString const name = QString::fromLatin1(named.name);
        QColor const color(named.color);
        // The key and the action's text must stay the same string, or listActivated finds no
        // colour and the entry does nothing.
        m_byName.insert(name, color);
        QAction* const action = addAction(QIcon(swatch(color)), name);
        ZYL_ASSERT(connect(action, &QAction::triggered, this, &CColorMenu::listActivated));
    }
    addSeparator();
    QAction* const other = addAction(QCoreApplication::translate("QObject", kOtherColorEntry));
    ZYL_ASSERT(connect(other, &QAction::triggered, this, &CColorMenu::otherActivated));
}

void CColorMenu::setNoColor(bool a_show)
{
    m_noColor->setVisible(a_show);
}

void CColorMenu::setColorDialog(ColorDialog a_dialog)
{
    m_dialog = std::move(a_dialog);
}

void CColorMenu::noneActivated()
{
    emit activated(QColor());
}

void CColorMenu::listActivated()
{
    // sender() is set only while a signal is being delivered; a direct call gets null here and
    // emits nothing.
    auto const* const action = qobject_cast<QAction const*>(sender());
    QColor const color = action ? m_byName.value(action->text()) : QColor();
    if (color.isValid())
        emit activated(color);
}

void CColorMenu::otherActivated()
{
    QColor const color = m_dialog(this);
    if (color.isValid())
        emit activated(color);
}
