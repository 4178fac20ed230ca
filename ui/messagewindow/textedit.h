#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/gui/iguiplugin.h>

#include <QStringList>
#include <QTextEdit>

// The input editor of a chat page: rich text with smiles as image objects.
class CTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    CTextEdit(Ptr<IGuiPlugin> const& a_plugin, QWidget* a_parent);

    void clearMessage();
    // True when the plain text, trimmed, is empty; a smile is no blank.
    bool isEmpty() const;

signals:
    void focused();
    void textExists(bool a_exists);
    void sendMessage();
    void nextTab();
    void prevTab();
    void filesDroped(QStringList a_files);

public slots:
    void insertSmile(QString const& a_smile);
    void insertText(QString const& a_text);

protected:
    void focusInEvent(QFocusEvent* a_event) override;

private slots:
    void editTextChanged();

private:
    Ptr<IGuiPlugin> m_plugin;
};
