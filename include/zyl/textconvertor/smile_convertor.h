#pragma once

#include <zyl/textconvertor/smile_records.h>
#include <zyl/textconvertor/smile_type.h>

#include <QChar>
#include <QHash>
#include <QList>
#include <QPair>
#include <QRegExp>
#include <QString>
#include <QStringList>

namespace textconvertor {

// The smile recognition of one smile table: finds codes in plain text, writes
// them as smile elements and answers which code and alternative text stand
// for a smile. Filled once by its owner, then only read.
class CSmileConvertor
{
public:
    using Match = QPair<QPair<int, int>, QString>;

    void appendSmiles(QList<Smile> const& a_smiles);
    void appendSmilesList(QList<Smile> const& a_smiles);
    void parseSmilesList();
    void appendPattern(Instance const& a_instance, Type const& a_type);
    Smile& smile(QString const& a_name);

    QList<Match> findSmiles(QString const& a_text, bool a_withoutCode) const;
    QString zylFormatSmile(QString const& a_code, bool a_withoutCode) const;
    QString zylFormatSmileFromRegExp(QString const& a_pattern, QString const& a_matched) const;
    QString mainSmile(Type const& a_type) const;
    QString alt(Type const& a_type) const;
    QString convertSmileToPlaint(QString const& a_element) const;
    [[noreturn]] QString convertToInternal(QString const& a_text) const;

private:
    void parseSmile(Smile const& a_smile);
    void fileInstances(QList<Instance> const& a_instances, Type const& a_type, QString const& a_owner);
    QString mainCode(Type const& a_type) const;
    // The length of the first pattern of a_patterns matching at a_position, 0 when none.
    int matchPattern(
        QList<QRegExp> const& a_patterns, QString const& a_text, int a_position, QRegExp const** a_matched) const;

    QList<Smile> m_smiles;
    QHash<Type, QString> m_altByType;
    QHash<QString, QString> m_altByCode;
    QHash<QString, Type> m_typeByCode;
    QHash<QString, Type> m_typeByPattern;
    QHash<Type, QString> m_mainByType;
    QHash<QChar, QStringList> m_codesByChar;
    QList<QRegExp> m_patterns;
    QHash<QChar, QList<QRegExp>> m_patternsByChar;
    mutable QHash<QString, QString> m_plainCache;
};

} // namespace textconvertor
