/*
 * Wraps QMessageBox for warnings, errors, information and yes/no questions, each parented to the
 * active window and with its text's line ends normalised first.
 */
#include "WidgetMessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

namespace {

// The suite's texts separate lines with a carriage return alone.
QString linhas(const QString& text)
{
    // "\r\n" is replaced before a lone '\r', otherwise each pair would become two line breaks;
    // "A\r\nB\rC" becomes "A\nB\nC".
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

} // namespace

void WidgetMessageBoxes::warning(const QString& title, const QString& text)
{
    QMessageBox::warning(QApplication::activeWindow(), title, linhas(text));
}

void WidgetMessageBoxes::error(const QString& title, const QString& text)
{
    QMessageBox::critical(QApplication::activeWindow(), title, linhas(text));
}

void WidgetMessageBoxes::information(const QString& title, const QString& text)
{
    QMessageBox::information(QApplication::activeWindow(), title, linhas(text));
}

bool WidgetMessageBoxes::question(const QString& title, const QString& text, QuestionOptions options)
{
    // Only Yes and No are offered, and the result is true only when Yes is chosen.
    QMessageBox caixa(QMessageBox::Question, title, linhas(text), QMessageBox::Yes | QMessageBox::No,
                      QApplication::activeWindow());
    // The answers in the questions' own language, whether or not Qt's translations are installed.
    caixa.button(QMessageBox::Yes)->setText(QStringLiteral("Sim"));
    caixa.button(QMessageBox::No)->setText(QStringLiteral("Não"));
    // Yes is the default button unless DefaultNo is set, so Enter confirms only when the caller
    // allows it.
    caixa.setDefaultButton(options.testFlag(DefaultNo) ? QMessageBox::No : QMessageBox::Yes);
    return caixa.exec() == QMessageBox::Yes;
}
