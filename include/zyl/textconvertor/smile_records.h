#pragma once

#include <QList>
#include <QString>

namespace textconvertor {

// One code of a smile or variant: typed text, or a pattern without anchor.
struct Instance
{
    QString text;
    QString alt;
    bool regExp = false;
};

// One variant of a smile.
struct Specify
{
    QString name;
    QString alt;
    QString main;
    QList<Instance> instances;
};

struct Smile
{
    QString name;
    QString alt;
    QString main;
    QList<Instance> instances;
    QList<Specify> specifies;
};

bool checkStr(QString const& a_text);
bool checkSmile(Smile const& a_smile);
bool checkSpecify(Specify const& a_specify);
bool checkInstance(Instance const& a_instance);
bool contains(QString const& a_code, QList<Instance> const& a_instances);

// The code written for a smile that no table knows: its name between two "*".
QString unknownSmileCode(QString const& a_name);

// The variant of that name, appended empty when the smile has none.
Specify& getSpecify(QString const& a_name, Smile& a_smile);

} // namespace textconvertor
