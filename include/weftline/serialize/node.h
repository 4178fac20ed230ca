#pragma once

#include <QString>
#include <QVector>

#include <memory>

namespace NSerialize {

class CNode;
using CNodePtr = std::shared_ptr<CNode>;

// One node of a serialisation tree: a tag, a text and the ordered children,
// which are the vector itself. Nodes are shared, never cloned.
class CNode : public QVector<CNodePtr>
{
public:
    // Only the result of reading an empty document has an empty tag.
    CNode();
    explicit CNode(QString const& a_tag);
    CNode(QString const& a_tag, QString const& a_text);

    QString tag() const { return m_tag; }
    QString text() const { return m_text; }
    void setText(QString const& a_text) { m_text = a_text; }

    // A null node adds nothing and answers null.
    CNodePtr append(CNodePtr const& a_node);
    CNodePtr append(QString const& a_tag, QString const& a_text);

    // Removes every child with the tag; answers how many went.
    int remove(QString const& a_tag);

    // The first child with the tag, or null.
    CNodePtr value(QString const& a_tag) const;

private:
    QString m_tag;
    QString m_text;
};

} // namespace NSerialize
