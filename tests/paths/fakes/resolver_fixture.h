/*
 * Sets up a temporary installation and home folder and builds resolvers over them. Tests derive
 * from the fixture and call makeResolver, with another executable folder if they need one.
 */
#pragma once

#include "support/fakes/fake_application.h"
#include "temp_home.h"
#include <zyl/paths/imagepathresolver.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A resolver over an installation prefix <tmp>/app with its executable
// folder app/bin, and a temporary home folder.
class ResolverTest : public testing::Test
{
protected:
    ResolverTest()
    {
        QCoreApplication::setApplicationName(QStringLiteral("ZYL"));
        // Made canonical so that a linked temporary folder does not make expected paths differ
        // from resolved ones.
        m_prefix = QDir(m_install.path()).canonicalPath() + QStringLiteral("/app/");
        QDir().mkpath(m_prefix + QStringLiteral("bin"));
    }

    Ptr<CImagePathResolver> makeResolver(QString const& a_applicationDir)
    {
        return _new_ptr(new CImagePathResolver(m_application, a_applicationDir));
    }
    Ptr<CImagePathResolver> makeResolver() { return makeResolver(m_prefix + QStringLiteral("bin")); }

    // Declared first, so HOME is redirected before the other members exist and restored after they
    // are gone.
    CTempHome m_home;
    QTemporaryDir m_install;
    QString m_prefix;
    Ptr<IZylApplication> m_application = _new_ptr<IZylApplication>(new CFakeApplication);
};
