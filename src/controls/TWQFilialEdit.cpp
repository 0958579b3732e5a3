#include "TWQFilialEdit.h"

#include "core/ESistemaError.h"
#include "core/TSistema.h"

#include <QFocusEvent>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QTimer>

TWQFilialEdit::TWQFilialEdit(QWidget* owner) : QLineEdit(owner)
{
    // A validator rather than a key filter: pasted text must be digits too.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    setAutoFillBackground(true);
}

int TWQFilialEdit::Value() const
{
    bool ok = false;
    const int valor = text().trimmed().toInt(&ok);
    return ok ? valor : 0;
}

void TWQFilialEdit::setValue(int valor)
{
    setText(QString::number(valor));
}

void TWQFilialEdit::pintar(Situacao situacao)
{
    m_situacao = situacao;
    QPalette p = palette();
    const QPalette padrao;
    switch (situacao) {
    case Situacao::Valida:
        p.setColor(QPalette::Base, QColor(0, 255, 0));
        p.setColor(QPalette::Text, padrao.color(QPalette::WindowText));
        break;
    case Situacao::Invalida:
        p.setColor(QPalette::Base, QColor(255, 0, 0));
        p.setColor(QPalette::Text, Qt::white);
        break;
    case Situacao::Normal:
        p.setColor(QPalette::Base, padrao.color(QPalette::Base));
        p.setColor(QPalette::Text, padrao.color(QPalette::Text));
        break;
    }
    setPalette(p);
}

void TWQFilialEdit::DoExit()
{
    const QString codigo = text().trimmed();
    if (codigo.isEmpty() || m_filiais.isEmpty()) {
        pintar(Situacao::Normal);
        return;
    }
    if (m_filiais.contains(codigo)) {
        pintar(Situacao::Valida);
        return;
    }
    pintar(Situacao::Invalida);
    throw ESistemaError(QStringLiteral("Filial inválida."));
}

QString TWQFilialEdit::verificarSaida()
{
    try {
        DoExit();
        SaidaAceita();
        return {};
    } catch (const ESistemaError& e) {
        return e.message();
    }
}

bool TWQFilialEdit::focusNextPrevChild(bool next)
{
    // Tab and Shift+Tab ask here first: an invalid code does not let the focus go at all.
    const QString erro = verificarSaida();
    if (!erro.isEmpty()) {
        Erro(erro);
        return true;
    }
    m_saindoPorTab = true;
    const bool r = QLineEdit::focusNextPrevChild(next);
    m_saindoPorTab = false;
    return r;
}

void TWQFilialEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Switching to another window or opening a menu is not leaving the field.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason || m_saindoPorTab)
        return;
    // A window that closes or hides is not leaving the field either.
    if (!isVisible() || !window()->isVisible())
        return;
    const QString erro = verificarSaida();
    if (erro.isEmpty())
        return;
    // The focus already moved (a click, the window's Enter): take it back once the move is
    // over, then say why; no box is opened from inside a focus change.
    QPointer<TWQFilialEdit> eu(this);
    QTimer::singleShot(0, this, [eu, erro] {
        if (!eu || !eu->isVisible())
            return;
        eu->setFocus(Qt::OtherFocusReason);
        Erro(erro);
    });
}
