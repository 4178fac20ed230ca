#include "settingshortcut.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace {

// The modifier a modifier key stands for; none for other keys. Platforms
// differ on whether the press of a modifier key already carries it.
Qt::KeyboardModifiers modifierOf(int a_key)
{
    switch (a_key) {
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    case Qt::Key_Meta:
        return Qt::MetaModifier;
    default:
        return Qt::NoModifier;
    }
}

QString portableText(int a_combination)
{
    return QKeySequence(a_combination).toString(QKeySequence::PortableText);
}

} // namespace

SettingShortcut::SettingShortcut(QWidget* a_parent)
    : SettingLineEdit(a_parent)
{
}

void SettingShortcut::keyPressEvent(QKeyEvent* a_event)
{
    Qt::KeyboardModifiers const own = modifierOf(a_event->key());
    Qt::KeyboardModifiers const modifiers = a_event->modifiers() | own;
    int const modifierBits = int(modifiers);
    // A modifier key itself reads as the modifiers alone ("Ctrl+"), not "Ctrl+Control".
    QString text = own != Qt::NoModifier ? portableText(modifierBits) : portableText(a_event->key() | modifierBits);
    // The first press of new modifiers shows them alone; the next key held
    // with them shows the whole combination.
    if (modifiers != Qt::NoModifier) {
        if (modifiers != m_lastModifiers)
            text = portableText(modifierBits);
        m_lastModifiers = modifiers;
    }
    setText(text);
    setSettingValue(text);
    a_event->accept();
}
