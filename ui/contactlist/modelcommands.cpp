#include "model.h"

// The command half of the model: the slots the items connect to, to be
// filled with the menus, editing and merging.

namespace NContactList {

void CModel::showMenuForItem(CItem*, QGraphicsSceneContextMenuEvent*) { }

void CModel::onItemCaptionChangedByUser(CItem*, QString) { }

void CModel::onItemDoubleClickedByUser(CItem*) { }

void CModel::onItemClickedByUser(CItem*) { }

void CModel::startMerging(CZylContactItem*) { }

void CModel::finishMerging() { }

void CModel::onDetachContactRequestedByUser(CContactItem*) { }

} // namespace NContactList
