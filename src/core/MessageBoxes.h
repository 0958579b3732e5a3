#pragma once

#include <QFlags>
#include <QString>

// The program's modal message boxes, behind a seam: the core shows them without knowing
// about widgets, the application installs its widget implementation at start, and tests
// install a recording one so nothing ever waits for a click.
class MessageBoxes
{
public:
    enum class Kind
    {
        Warning,
        Error,
        Information,
        Question
    };

    // Extra choices for a Yes/No question beyond its two buttons.
    enum QuestionOption
    {
        NoOption = 0x0,
        DefaultNo = 0x1
    };
    Q_DECLARE_FLAGS(QuestionOptions, QuestionOption)

    virtual ~MessageBoxes() = default;

    virtual void warning(const QString& title, const QString& text) = 0;
    virtual void error(const QString& title, const QString& text) = 0;
    virtual void information(const QString& title, const QString& text) = 0;
    // True when the user answers Yes.
    virtual bool question(const QString& title, const QString& text, QuestionOptions options = NoOption) = 0;

    // The instance every box of the process goes through. Without one installed, boxes are
    // recorded and questions answered No, so headless tools and tests never block.
    static MessageBoxes& current();
    // Not owned; nullptr returns to the recording default.
    static void setCurrent(MessageBoxes* boxes);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(MessageBoxes::QuestionOptions)
