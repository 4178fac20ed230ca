#pragma once

#include <weftline/serialize/node.h>

#include <QString>
#include <QStringList>

// A tree in one line, "tag=text(child child)", for comparing whole trees.
inline QString shape(NSerialize::CNodePtr const& a_node)
{
    if (!a_node)
        return QStringLiteral("null");
    QString result = a_node->tag();
    if (!a_node->text().isEmpty())
        result += QLatin1Char('=') + a_node->text();
    if (!a_node->isEmpty()) {
        QStringList children;
        for (NSerialize::CNodePtr const& child : *a_node)
            children << shape(child);
        result += QLatin1Char('(') + children.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return result;
}

// A node with children of the given tags and texts ("tag" or "tag=text").
inline NSerialize::CNodePtr node(QString const& a_tag, QStringList const& a_children = {})
{
    auto const made = std::make_shared<NSerialize::CNode>(a_tag);
    for (QString const& child : a_children) {
        int const equals = child.indexOf(QLatin1Char('='));
        made->append(child.left(equals < 0 ? child.size() : equals), equals < 0 ? QString() : child.mid(equals + 1));
    }
    return made;
}
