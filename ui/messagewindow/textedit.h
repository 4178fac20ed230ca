#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/gui/iguiplugin.h>

#include <QStringList>
#include <QTextEdit>

class CMessageTextSmileHandler;
class ISettingsPlugin;

// The input editor of a chat page: rich text with smiles as image objects,
// in the font and colours of the "text" settings. It copies smiles out as
// their codes and reads codes back as smiles when pasting.
class CTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    CTextEdit(Ptr<IGuiPlugin> const& a_plugin, QWidget* a_parent);
    ~CTextEdit() override;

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
    void onSettingChanged(QString const& a_settingName, QString const& a_settingGroup, QVariant const& a_settingValue);
    // A smile by its code, as the smile picker names it.
    void insertSmile(QString const& a_code);
    void insertText(QString const& a_text);
    void setFontFamily(QString const& a_family);
    void setFontSize(double a_size);
    void setFontBold(bool a_bold);
    void setFontItalic(bool a_italic);
    void setFontUnderline(bool a_underline);
    void setFontColor(QColor const& a_color);
    void setBackgroundColor(QColor const& a_color);

protected:
    void keyPressEvent(QKeyEvent* a_event) override;
    void focusInEvent(QFocusEvent* a_event) override;
    void dragEnterEvent(QDragEnterEvent* a_event) override;
    void dragMoveEvent(QDragMoveEvent* a_event) override;
    void dropEvent(QDropEvent* a_event) override;
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(QMimeData const* a_source) override;

private slots:
    void editTextChanged();

private:
    Ptr<ISettingsPlugin> settings() const;
    QVariant textSetting(QString const& a_key) const;
    void applyTextSettings();
    void replaceSmileHandler();
    void applyConfiguredColor();

    Ptr<IGuiPlugin> m_plugin;
    CMessageTextSmileHandler* m_smileHandler = nullptr;
};
