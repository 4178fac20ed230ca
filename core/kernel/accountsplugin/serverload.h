#pragma once

#include "accountcontroller.h"

#include <QPair>
#include <QSet>
#include <QString>

#include <optional>

namespace NAccountsPlugins {

// The service copy's tree read into the list a slice a turn. The list is
// whole again only at its end, so a newer answer that comes meanwhile waits
// for it.
struct CZylAccountController::ServerLoad
{
    int version = 0;
    // The accounts before the load: those it adds are told to the user.
    QSet<Ptr<IAccount>> before;
    // The newest answer that came meanwhile: its version and text.
    std::optional<QPair<int, QString>> next;
};

} // namespace NAccountsPlugins
