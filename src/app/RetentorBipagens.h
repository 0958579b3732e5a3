#pragma once

#include <QObject>
#include <QStringList>

// While an error box is up over a scanning window, the scanner keeps typing: its digits
// and its Enter would go into the box, the Enter would close it, and the code would be
// lost. For as long as it lives, this takes every key press with text and every Enter
// away from whatever has the focus and keeps them as scanned codes. The box then closes
// only by a deliberate click or key (Space, Escape); the codes are posted afterwards.
class RetentorBipagens : public QObject
{
    Q_OBJECT
public:
    RetentorBipagens();
    ~RetentorBipagens() override;

    // Codes completed by an Enter, in the order they were typed.
    QStringList codigos() const { return m_codigos; }
    // Characters typed after the last Enter.
    QString restante() const { return m_atual; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStringList m_codigos;
    QString m_atual;
};
