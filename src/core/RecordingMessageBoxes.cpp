/*
 * Each box call appends a Shown entry through record; question then takes the oldest queued
 * answer, or the default (false unless set) once the queue is empty.
 */
#include "RecordingMessageBoxes.h"

#include <stdexcept>

RecordingMessageBoxes::RecordingMessageBoxes(Install install) : m_installed(install == Install::AsCurrent)
{
    if (m_installed) MessageBoxes::setCurrent(this);
}

RecordingMessageBoxes::~RecordingMessageBoxes()
{
    // Uninstalls only while still current, so an implementation installed after this one is not
    // cleared.
    if (m_installed && &MessageBoxes::current() == this) MessageBoxes::setCurrent(nullptr);
}

void RecordingMessageBoxes::warning(const QString& title, const QString& text)
{
    record(Kind::Warning, title, text);
}

void RecordingMessageBoxes::error(const QString& title, const QString& text)
{
    record(Kind::Error, title, text);
}

void RecordingMessageBoxes::information(const QString& title, const QString& text)
{
    record(Kind::Information, title, text);
}

bool RecordingMessageBoxes::question(const QString& title, const QString& text, QuestionOptions options)
{
    record(Kind::Question, title, text, options);
    // Example: after enqueueAnswer(true), the first question returns true and later ones the
    // default.
    return m_answers.isEmpty() ? m_defaultAnswer : m_answers.dequeue();
}

const RecordingMessageBoxes::Shown& RecordingMessageBoxes::last() const
{
    if (m_shown.isEmpty()) throw std::logic_error("no message box was shown");
    return m_shown.last();
}

void RecordingMessageBoxes::record(Kind kind, const QString& title, const QString& text,
                                   QuestionOptions options)
{
    m_shown.append(Shown{kind, title, text, options});
}
