/*
 * Collects a tracker user and password and passes them to TarefaInterna::Autenticar on the worker.
 * The dialog is accepted only when that call finished and returned an empty refusal. The fields
 * are cleared on each show, checked first with ProblemaLogin, and disabled while the login runs;
 * rejecting or closing cancels the worker, and the finish callback checks isVisible before
 * accepting or moving focus.
 */
#include "TfrmLoginRedmine.h"

#include "TarefaInterna.h"
#include "controls/ProgressoTrabalho.h"
#include "core/TSistema.h"
#include "platform/TrabalhoSegundoPlano.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

// The task is held by reference and must outlive the dialog and any login its worker runs.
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
    // The buttons' panel; the login's progress display covers it.
    pnBotoes = new QWidget(this);
    pnBotoes->setObjectName(QStringLiteral("pnBotoes"));
    pnBotoes->setMinimumHeight(40);
    btLogar = new QPushButton(QStringLiteral("Logar"), pnBotoes);
    btLogar->setObjectName(QStringLiteral("btLogar"));
    btFechar = new QPushButton(QStringLiteral("Fechar"), pnBotoes);
    btFechar->setObjectName(QStringLiteral("btFechar"));
    auto* botoes = new QHBoxLayout(pnBotoes);
    botoes->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* b : {btLogar, btFechar}) {
        // Off so Enter is handled only through the password field's connection below.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    layout->addRow(pnBotoes);
    connect(btLogar, &QPushButton::clicked, this, &TfrmLoginRedmine::btLogarClick);
    // Enter in the password field goes through btLogarClick, with its running-job guard.
    connect(edSenha, &QLineEdit::returnPressed, btLogar, &QPushButton::click);
    connect(btFechar, &QPushButton::clicked, this, &QDialog::reject);
    m_trabalho = new platform::TrabalhoSegundoPlano(this);
    m_progresso = new ProgressoTrabalho(m_trabalho, pnBotoes);
    m_progresso->DesabilitarDurante({btLogar});
}

TfrmLoginRedmine::~TfrmLoginRedmine()
{
    // The login writes the task's key and lists: it stops and its thread ends first.
    delete m_trabalho;
}

void TfrmLoginRedmine::reject()
{
    m_trabalho->Cancelar();
    QDialog::reject();
}

void TfrmLoginRedmine::closeEvent(QCloseEvent* event)
{
    m_trabalho->Cancelar();
    QDialog::closeEvent(event);
}

void TfrmLoginRedmine::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Nothing from a previous attempt is kept between shows.
    edUsuario->clear();
    edSenha->clear();
    edUsuario->setFocus();
}

void TfrmLoginRedmine::btLogarClick()
{
    // A click or Enter during a running login is ignored.
    if (m_trabalho->EmAndamento()) return;
    const QString usuario = edUsuario->text();
    const QString senha = edSenha->text();
    const QString problema = TarefaInterna::ProblemaLogin(usuario, senha);
    if (!problema.isEmpty()) {
        Alerta(problema);
        (usuario.trimmed().isEmpty() ? edUsuario : edSenha)->setFocus();
        return;
    }
    // Both values are shared with the worker so the callback can read them after this method
    // returns; feito tells a finished Autenticar apart from a cancel that came before it.
    auto recusa = std::make_shared<QString>();
    auto feito = std::make_shared<bool>(false);
    TarefaInterna* tarefa = &m_tarefa;
    edUsuario->setEnabled(false);
    edSenha->setEnabled(false);
    m_trabalho->Iniciar(
        QStringLiteral("Entrando no tracker..."),
        [tarefa, usuario, senha, recusa, feito] {
            *recusa = tarefa->Autenticar(usuario, senha);
            *feito = true;
        },
        [this, recusa, feito](const platform::TrabalhoSegundoPlano::Fim& fim) {
            edUsuario->setEnabled(true);
            edSenha->setEnabled(true);
            // Checked in this order: worker error, cancel before Autenticar returned, refusal
            // text, then success.
            if (fim.erro)
                Erro(fim.mensagem());
            else if (!*feito)
                Alerta(QStringLiteral("Login cancelado: a chave do tracker não foi trocada."));
            else if (!recusa->isEmpty())
                Erro(*recusa);
            // Also when Cancelar came after the last answer: the key was taken.
            else if (isVisible()) {
                accept();
                return;
            }
            // Every failure path reaches this line; a visible window puts focus back on the
            // password for another try.
            if (isVisible()) edSenha->setFocus();
        });
}
