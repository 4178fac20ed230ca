/*
 * Writes a smile set of a chosen size into the world's smile folder, puts the hover mark where the
 * GUI looks for it, makes the set current through the settings, and finds the message-window
 * plug-in by name for tests that need its GUI interface.
 */
#include "smile_sets.h"

#include "messagewindow_world.h"
#include <zyl/plugin/pluginnames.h>
#include <zyl/settings/settingnames.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

void useSmileSetOf(MessageWindowWorld& a_world, int a_count)
{
    QString const name = QStringLiteral("set%1").arg(a_count);
    QString const folder = a_world.paths->smilesPath() + name;
    QDir().mkpath(folder);
    QFile list(folder + QStringLiteral("/smiles.txt"));
    list.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QTextStream out(&list);
    out.setCodec("UTF-8");
    for (int id = 0; id < a_count; ++id) {
        // Pictures count from 001 and names from 0: a set of 17 ends with 017.gif and "smile16".
        QFile::copy(QStringLiteral(ZYL_TEST_SMILES "/test/001.gif"),
            folder + QStringLiteral("/%1.gif").arg(id + 1, 3, 10, QLatin1Char('0')));
        out << QStringLiteral("smile%1\n").arg(id);
    }
    out.flush();
    list.close();
    QString const hover = a_world.paths->guiPixmapPath(QStringLiteral("smile2.png"));
    QDir().mkpath(QFileInfo(hover).path());
    QFile::copy(QStringLiteral(ZYL_TEST_GUI_IMAGES "/smile2.png"), hover);
    // The setting comes last, so the set is whole on disk when its name becomes the current one.
    a_world.settings->setSetting(NSettings::NMessageWindow::smileSet, name, NSettings::NMessageWindow::groupName);
}

Ptr<IGuiPlugin> messageWindowPlugin(MessageWindowWorld& a_world)
{
    return dyn_cast<IGuiPlugin>(a_world.kernel.core->pluginManager()->_plugin(NPluginNames::messageWindow));
}
