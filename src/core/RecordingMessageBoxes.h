#pragma once

#include "MessageBoxes.h"

#include <QList>
#include <QQueue>

// Message boxes that nobody sees: each one is recorded, and questions take their answer
// from a queue (then from a default). Installs itself as the current boxes while alive
// when asked to, so a test cannot leave it behind.
class RecordingMessageBoxes : public MessageBoxes
{
public:
    struct Shown
    {
        Kind kind;
        QString title;
        QString text;
        QuestionOptions options;
    };

    enum class Install
    {
        No,
        AsCurrent
    };

    explicit RecordingMessageBoxes(Install install = Install::No);
    ~RecordingMessageBoxes() override;

    void warning(const QString& title, const QString& text) override;
    void error(const QString& title, const QString& text) override;
    void information(const QString& title, const QString& text) override;
    bool question(const QString& title, const QString& text, QuestionOptions options = NoOption) override;

    const QList<Shown>& shown() const { return m_shown; }
    int count() const { return static_cast<int>(m_shown.size()); }
    // The last box shown; throws std::logic_error when none was.
    const Shown& last() const;
    void clear() { m_shown.clear(); }

    void enqueueAnswer(bool yes) { m_answers.enqueue(yes); }
    void setDefaultAnswer(bool yes) { m_defaultAnswer = yes; }

private:
    void record(Kind kind, const QString& title, const QString& text, QuestionOptions options = NoOption);

    QList<Shown> m_shown;
    QQueue<bool> m_answers;
    bool m_defaultAnswer = false;
    bool m_installed = false;
};
