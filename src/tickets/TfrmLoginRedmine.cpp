#include "TfrmLoginRedmine.h"

#include "ExecucaoSegura.h"
#include "TarefaInterna.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

TfrmLoginRedmine::TfrmLoginRedmine(QWidget* pai, TarefaInterna& tarefa) : QDialog(pai), m_tarefa(tarefa)
{
    setObjectName(QStringLiteral("frmLoginRedmine"));
    setWindowTitle(QStringLiteral("Login Redmine"));
    auto* layout = new QFormLayout(this);
    edUsuario = new QLineEdit(this);
    edUsuario->setObjectName(QStringLiteral("edUsuario"));
    edSenha = new QLineEdit(this);
    edSenha->setObjectName(QStringLiteral("edSenha"));
    edSenha->setEchoMode(QLineEdit::Password);
    layout->addRow(QStringLiteral("Usuário"), edUsuario);
    layout->addRow(QStringLiteral("Senha"), edSenha);
    btLogar = new QPushButton(QStringLiteral("Logar"), this);
    btLogar->setObjectName(QStringLiteral("btLogar"));
    btFechar = new QPushButton(QStringLiteral("Fechar"), this);
    btFechar->setObjectName(QStringLiteral("btFechar"));
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {btLogar, btFechar}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    layout->addRow(botoes);
    connect(btLogar, &QPushButton::clicked, this, &TfrmLoginRedmine::btLogarClick);
    connect(edSenha, &QLineEdit::returnPressed, btLogar, &QPushButton::click);
    connect(btFechar, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmLoginRedmine::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    edUsuario->clear();
    edSenha->clear();
    edUsuario->setFocus();
}

void TfrmLoginRedmine::btLogarClick()
{
    if (edUsuario->text().trimmed().isEmpty()) {
        m_tarefa.Logar(QString(), QString());
        edUsuario->setFocus();
        return;
    }
    if (edSenha->text().isEmpty()) {
        m_tarefa.Logar(edUsuario->text(), QString());
        edSenha->setFocus();
        return;
    }
    bool aceito = false;
    ExecucaoSegura::Executar([&] { aceito = m_tarefa.Logar(edUsuario->text(), edSenha->text()); });
    if (aceito) accept();
}
