#pragma once

#include <QApplication>

// The QApplication layer that carries the platform's request to reopen the
// application; nothing on this platform sends it.
class CMacApplication : public QApplication
{
    Q_OBJECT
public:
    CMacApplication(int& a_argc, char** a_argv);

    void emitReopenApplication();

signals:
    void reopenApplication();
};

// Emits reopenApplication() on the running application object, if it is one.
void sendReopen();
