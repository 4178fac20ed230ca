#pragma once

#include <weftline/plugin/cwrapperptr.h>
#include <weftline/reference/ptr.h>

#include <QToolBar>

class IZylCore;

// One action per protocol account of the active Zyl account, rebuilt
// whenever the account's children change.
class CAccountsToolBar : public QToolBar, public CWrapperPtr
{
    Q_OBJECT
public:
    CAccountsToolBar(Ptr<IZylCore> core, QWidget* parent);

public slots:
    void onZylAccountChildrenChanged();
};
