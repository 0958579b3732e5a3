/*
 * Overrides the four MessageBoxes calls for warnings, errors, information and yes/no questions, so
 * main can install one instance with setCurrent.
 */
#pragma once

#include "core/MessageBoxes.h"

// The program's message boxes as real modal windows.
class WidgetMessageBoxes : public MessageBoxes
{
public:
    void warning(const QString& title, const QString& text) override;
    void error(const QString& title, const QString& text) override;
    void information(const QString& title, const QString& text) override;
    bool question(const QString& title, const QString& text, QuestionOptions options = NoOption) override;
};
