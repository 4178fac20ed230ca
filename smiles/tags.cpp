/*
 * Defines the names that the table reader looks for. They are matched case-sensitively, so a
 * change of spelling here changes the file format.
 */
#include "tags.h"

namespace NSmiles::NTags {
QString const smilesTag = QStringLiteral("smiles");
QString const smileTag = QStringLiteral("smile");
QString const specifyTag = QStringLiteral("specify");
QString const instanceTag = QStringLiteral("instance");
QString const nameTag = QStringLiteral("name");
QString const mainTag = QStringLiteral("main");
QString const altAttr = QStringLiteral("alt");
QString const regExpAttr = QStringLiteral("reg_exp");
} // namespace NSmiles::NTags
