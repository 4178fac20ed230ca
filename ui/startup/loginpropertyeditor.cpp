/*
 * Wraps an account property editor with a caption and two buttons and reports what the user chose
 * by signals. The login button hands the editor's current settings to successClicked, the other
 * one emits exitClicked. The panel neither checks the settings nor closes itself; both are left to
 * the receiver.
 */
#include <zyl/startup/loginpropertyeditor.h>

#include <weftline/reference/asserter.h>
#include <zyl/protocol/protocolproperties.h>
#include <zyl/settingswindow/accountpropertyeditor.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CLoginPropertyEditor::CLoginPropertyEditor(AccountSettings const& a_settings, QWidget* a_parent)
    : QWidget(a_parent)
    , m_editor(new CAccountPropertyEditor(a_settings, this))
    , m_loginButton(new QPushButton(tr("Войти"), this))
    , m_exitButton(new QPushButton(tr("Назад"), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The caption is the protocol's name as its plug-in gives it.
    auto* caption = new QLabel(a_settings.value(NZylNetwork::protocolCaption).value.toString(), this);
    // The name comes from a plug-in, so markup in it is shown as plain characters.
    caption->setTextFormat(Qt::PlainText);
    layout->addWidget(caption);
    // The caption above takes the place of the editor's own header.
    m_editor->setHeaderHidden(true);
    layout->addWidget(m_editor);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_exitButton);
    buttons->addWidget(m_loginButton);
    layout->addLayout(buttons);

    ZYL_ASSERT(connect(m_loginButton, &QPushButton::clicked, this, &CLoginPropertyEditor::onLoginClick));
    ZYL_ASSERT(connect(m_exitButton, &QPushButton::clicked, this, &CLoginPropertyEditor::exitClicked));
}

void CLoginPropertyEditor::onLoginClick()
{
    emit successClicked(m_editor->getSettings());
}
