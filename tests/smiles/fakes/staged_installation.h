#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

// Lays out an installation under the prefix as the program finds it: the
// staged smiles plug-in in lib/zyl and, if asked, the shipped default table
// in its smiles folder.
inline void stageSmilesInstallation(QString const& a_prefix, bool a_withDefaultTable)
{
    for (char const* folder : { "/bin", "/lib/zyl", "/share/zyl/images/smiles" })
        ASSERT_TRUE(QDir().mkpath(a_prefix + folder));
    ASSERT_TRUE(QFile::link(QStringLiteral(ZYL_SMILES_LIBRARY), a_prefix + "/lib/zyl/libsmiles.so"));
    if (a_withDefaultTable) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZYL_STAGE_SHARE "/images/smiles/default.smilestable"),
            a_prefix + "/share/zyl/images/smiles/default.smilestable"));
    }
}
