/*
 * Converts question tasks between JSON text and Task: makeTask() reads, simpleTaskText() writes,
 * and both use the same key names.
 */
#include "antispamtask.h"

#include <weftline/json/reader.h>
#include <weftline/json/writer.h>

#include <QVariantMap>

#include <memory>
#include <stdexcept>

namespace NAntiSpam {

namespace {

QString const kTaskQuestionKey = QStringLiteral("question");
QString const kTaskAnswerKey = QStringLiteral("answer");
QString const kTaskDescriptionKey = QStringLiteral("description");
QString const kTaskScriptKey = QStringLiteral("script");

QVariantMap readTaskObject(QString const& a_text)
{
    try {
        // JSON that is valid but no object, such as a list, ends as an empty map through toMap().
        return json::CReader().read(a_text).toMap();
    } catch (std::logic_error* a_error) {
        // The exception arrives as a pointer, so it has to be deleted here.
        std::unique_ptr<std::logic_error> const owned(a_error);
        return {};
    }
}

} // namespace

Task makeTask(QString const& a_text)
{
    QVariantMap const object = readTaskObject(a_text);
    Task task;
    task.question = object.value(kTaskQuestionKey).toString();
    task.answer = object.value(kTaskAnswerKey).toString();
    task.description = object.value(kTaskDescriptionKey).toString();
    task.script = object.value(kTaskScriptKey).toBool();
    task.valid = !task.question.isEmpty() && !task.answer.isEmpty();
    return task;
}

QString simpleTaskText(QString const& a_question, QString const& a_answer)
{
    // Empty texts aren't refused here; such a task reads back as invalid. No description is
    // written, so the answer stays visible.
    QVariantMap const object {
        { kTaskQuestionKey, a_question },
        { kTaskAnswerKey, a_answer },
        { kTaskScriptKey, false },
    };
    return json::CWriter().write(object);
}

} // namespace NAntiSpam
