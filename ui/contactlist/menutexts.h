#pragma once

#include <QString>

// The texts of the contact list's context menus and questions, translated
// in the context QObject.
namespace NContactList {

QString renameText();
QString deleteText();
QString sortText();
QString moveToBeginText();
QString moveToEndText();
QString moveUpText();
QString moveDownText();
QString createGroupText();
QString collapseAllText();
QString unCollapseAllText();
QString sendMessageText();
QString sendFileText();
QString sendSmsText();
QString sendAuthText();
QString historyText();
QString userDataText();
QString endEditText();
QString editText();
QString moveToGroupText();
QString addtoGroupText();
QString removeContactText();
QString deletedContentContainsText();
// The question whether to delete the contact of that caption.
QString askForDeleteContentText(QString const& a_caption);
QString removeGroupText();
QString deletedGroupContains();
QString allContactsInGroupWillBeDeletedText();

} // namespace NContactList
