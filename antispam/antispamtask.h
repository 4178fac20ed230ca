#pragma once

#include <QString>

namespace NAntiSpam {

// One question as the user keeps it: a JSON object in the per-account list
// "questions". Valid exactly when both question and answer are non-empty.
struct Task
{
    QString question;
    QString answer;
    // Shown in the settings table in place of the question; it also hides
    // the answer there.
    QString description;
    // The user may not edit the task.
    bool script = false;
    bool valid = false;
};

// A text that is not a JSON object reads as an invalid task, never as an
// error: the texts come from a settings file the user may have edited.
Task makeTask(QString const& a_text);

// {"answer": ..., "question": ..., "script": false}, keys in that order.
QString simpleTaskText(QString const& a_question, QString const& a_answer);

} // namespace NAntiSpam
