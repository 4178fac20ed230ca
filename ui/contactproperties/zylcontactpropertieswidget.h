#pragma once

#include "ui_zylcontactpropertieswidget.h"
#include <weftline/plugin/cwrapperptr.h>
#include <weftline/reference/ptr.h>

#include <QWidget>

class IPerson;

// The card of one person: avatar, uin, nick, names, sex and e-mail. On a
// protocol contact's card the avatar is a button that gives the Zyl
// contact that avatar.
class CZylContactPropertiesWidget : public QWidget, private CWrapperPtr
{
    Q_OBJECT
public:
    CZylContactPropertiesWidget(Ptr<IPerson> a_person, QWidget* a_parent);
    ~CZylContactPropertiesWidget() override;

    // Writes every value from the person.
    void update_contact();

protected slots:
    void onAvatarClick(bool);

private:
    Ui::CZylContactPropertiesWidgetClass ui;
    Ptr<IPerson> m_person;
};
