/*
 * Implements the anti-spam plug-in interface for tests, with each task held as a JSON text. The
 * static task function builds such a text, and the query methods parse it afresh through read, so
 * nothing is kept between calls.
 */
#include "fakeantispamplugin.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace {

// Valid JSON that is not an object, such as an array, does not throw: it gives an empty object,
// and its fields then read as empty.
QJsonObject read(QString const& a_task)
{
    QJsonParseError error;
    QJsonDocument const document = QJsonDocument::fromJson(a_task.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw std::runtime_error("not a task: " + a_task.toStdString());
    return document.object();
}

} // namespace

CFakeAntiSpamPlugin::CFakeAntiSpamPlugin()
    : CPlugin(Ptr<IPluginManager>())
{
}

QString CFakeAntiSpamPlugin::description(QString const& a_task) const
{
    QJsonObject const task = read(a_task);
    QString const described = task.value("description").toString();
    return described.isEmpty() ? task.value("question").toString() : described;
}

// A task with a description keeps its answer hidden and returns an empty string.
QString CFakeAntiSpamPlugin::answer(QString const& a_task) const
{
    QJsonObject const task = read(a_task);
    return task.value("description").toString().isEmpty() ? task.value("answer").toString() : QString();
}

QString CFakeAntiSpamPlugin::makeSimpleQuestion(QString const& a_question, QString const& a_answer) const
{
    return task(a_question, a_answer);
}

// The description plays no part here, so a task can be editable even though answer hides its
// answer.
bool CFakeAntiSpamPlugin::isEditable(QString const& a_task) const
{
    QJsonObject const task = read(a_task);
    return !task.value("question").toString().isEmpty() && !task.value("answer").toString().isEmpty()
        && !task.value("script").toBool();
}

QString CFakeAntiSpamPlugin::task(
    QString const& a_question, QString const& a_answer, QString const& a_description, bool a_script)
{
    QJsonObject task { { "question", a_question }, { "answer", a_answer }, { "script", a_script } };
    // Left out when empty, so equal simple tasks give equal texts that tests can compare directly.
    if (!a_description.isEmpty())
        task.insert("description", a_description);
    return QString::fromUtf8(QJsonDocument(task).toJson(QJsonDocument::Compact));
}
