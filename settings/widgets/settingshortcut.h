#pragma once

#include "settinglineedit.h"

class QKeyEvent;

// A key editor: shows and stores the pressed key combination as portable
// key-sequence text ("Ctrl+Return"). Bound with SettingLineEdit::init.
class SettingShortcut : public SettingLineEdit
{
    Q_OBJECT

public:
    explicit SettingShortcut(QWidget* a_parent = nullptr);

protected:
    // Replaces typing: every press is shown and stored at once.
    void keyPressEvent(QKeyEvent* a_event) override;

private:
    Qt::KeyboardModifiers m_lastModifiers;
};
