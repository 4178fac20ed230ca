#pragma once

#include "smilesplugin.h"
#include "support/fakes/null_kernel.h"
#include "support/fakes/null_services.h"
#include "support/recording_sink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A smiles folder the test writes, seen through a core's path resolver.
class CSmilesFolderResolver : public CNullImagePathResolver
{
public:
    explicit CSmilesFolderResolver(QString a_folder)
        : m_folder(std::move(a_folder))
    {
    }
    QString smilesPath() const override { return m_folder; }

private:
    QString m_folder;
};

class CSmilesCore : public CNullZylCore
{
public:
    Ptr<IImagePathResolver const> imagePathResolver() const override { return resolver; }

    Ptr<IImagePathResolver const> resolver;
};

// A smiles plug-in under a plug-in manager and a core whose smiles folder is
// a temporary one; the log is taken fresh for each test.
class SmilesTest : public testing::Test
{
protected:
    SmilesTest()
    {
        QDir().mkpath(folder);
        core->resolver = _new_ptr<IImagePathResolver const>(new CSmilesFolderResolver(folder));
        logRecords().take();
    }
    // Smart objects go by deferred deletion.
    ~SmilesTest() override
    {
        plugin = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A file of the smiles folder; a_smiles is the text inside "smiles".
    QString writeFile(QString const& a_file, QString const& a_text) const
    {
        QString const path = folder + a_file;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(a_text.toUtf8());
        return path;
    }
    QString writeTable(QString const& a_file, QString const& a_smiles) const
    {
        return writeFile(a_file, QStringLiteral("<?xml version=\"1.0\"?><smiles>%1</smiles>").arg(a_smiles));
    }

    static std::vector<std::wstring> takeLogs(int a_level) { return logRecords().take(a_level); }

    QTemporaryDir home;
    QString const folder = home.path() + "/smiles/";
    Ptr<CSmilesCore> core = _new_ptr(new CSmilesCore);
    Ptr<CNullPluginManager> manager = _new_ptr(new CNullPluginManager(core));
    Ptr<NSmiles::CSmilesPlugin> plugin = _new_ptr(new NSmiles::CSmilesPlugin(manager));
};

// The smile elements (without codes) that a table makes of each code.
inline std::string smileOf(Ptr<ISmileTable const> const& a_table, QString const& a_code)
{
    return a_table ? a_table->smileConvertor()->zylFormatSmile(a_code, true).toStdString() : "no table";
}

// A smile of one literal code; "<name>" and "<main>" as given.
inline QString smileXml(QString const& a_name, QString const& a_code)
{
    return QStringLiteral("<smile><name>%1</name><instance>%2</instance></smile>").arg(a_name, a_code);
}

inline QString nameXml(QString const& a_name)
{
    return QStringLiteral("<name>%1</name>").arg(a_name);
}
