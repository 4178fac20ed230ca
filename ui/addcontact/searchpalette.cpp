/*
 * Fills a QPalette from a fixed table that gives a colour role one colour for each of the three
 * widget states. Roles without a row stay as a default-constructed palette has them.
 */
#include "searchpalette.h"

namespace {

struct SearchPaletteEntry
{
    QPalette::ColorRole role;
    QColor active;
    QColor inactive;
    QColor disabled;
};

// Shared by several rows, among them the disabled Base, so a disabled field takes on the colour of
// its surroundings.
QColor const kSearchWindow(236, 233, 216);
QColor const kSearchDisabledText(118, 116, 108);

// Highlight and HighlightedText belong together: while the window is inactive a selected row is
// black on the pale window colour, as white text would hardly show there.
SearchPaletteEntry const kSearchPalette[] = {
    { QPalette::WindowText, Qt::black, Qt::black, kSearchDisabledText },
    { QPalette::Button, kSearchWindow, kSearchWindow, kSearchWindow },
    { QPalette::Light, Qt::white, Qt::white, Qt::white },
    { QPalette::Midlight, QColor(241, 239, 226), QColor(241, 239, 226), QColor(245, 244, 235) },
    { QPalette::Dark, QColor(172, 168, 153), QColor(172, 168, 153), QColor(172, 168, 153) },
    { QPalette::Mid, QColor(157, 155, 144), QColor(157, 155, 144), QColor(157, 155, 144) },
    { QPalette::Text, Qt::black, Qt::black, kSearchDisabledText },
    { QPalette::BrightText, Qt::white, Qt::white, Qt::white },
    { QPalette::ButtonText, Qt::black, Qt::black, kSearchDisabledText },
    { QPalette::Base, Qt::white, Qt::white, kSearchWindow },
    { QPalette::Window, kSearchWindow, kSearchWindow, kSearchWindow },
    { QPalette::Shadow, QColor(113, 111, 100), QColor(113, 111, 100), Qt::black },
    { QPalette::Highlight, QColor(49, 106, 197), kSearchWindow, QColor(49, 106, 197) },
    { QPalette::HighlightedText, Qt::white, Qt::black, Qt::white },
    { QPalette::Link, QColor(0, 0, 255), QColor(0, 0, 255), QColor(0, 0, 255) },
    { QPalette::LinkVisited, QColor(255, 0, 255), QColor(255, 0, 255), QColor(255, 0, 255) },
    { QPalette::AlternateBase, QColor(232, 232, 232), QColor(232, 232, 232), QColor(232, 232, 232) },
};

} // namespace

QPalette searchWindowPalette()
{
    QPalette palette;
    for (SearchPaletteEntry const& entry : kSearchPalette) {
        // The overload with a group is needed, since setColor with a role alone would give all
        // three groups one colour.
        palette.setColor(QPalette::Active, entry.role, entry.active);
        palette.setColor(QPalette::Inactive, entry.role, entry.inactive);
        palette.setColor(QPalette::Disabled, entry.role, entry.disabled);
    }
    return palette;
}
