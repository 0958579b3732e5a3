/*
 * Asks for the code that the services host sent to an e-mail address and checks it through
 * CadastroTicket::ValidarCodigo on a background worker. A code the host accepts closes the dialog
 * with accept; anything else shows why and leaves the dialog open for another try. Closing by Esc,
 * Fechar or the title bar cancels a check in progress instead of waiting for it.
 */
#include "TfrmValidarEmail.h"

#include "CadastroTicket.h"
#include "controls/ProgressoTrabalho.h"
#include "core/TSistema.h"
#include "platform/TrabalhoSegundoPlano.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

TfrmValidarEmail::TfrmValidarEmail(QWidget* pai, CadastroTicket& cadastro, const QString& email)
    : QDialog(pai), m_cadastro(cadastro), m_email(email)
{
    setObjectName(QStringLiteral("frmValidarEmail"));
    setWindowTitle(QStringLiteral("Validar Email"));
    auto* layout = new QVBoxLayout(this);
    auto* texto =
        new QLabel(QStringLiteral("Informe o Código de Validação que foi enviado para o Email:"), this);
    QFont negrito = texto->font();
    negrito.setBold(true);
    texto->setFont(negrito);
    auto* lbEmail = new QLabel(email, this);
    lbEmail->setObjectName(QStringLiteral("lbEmail"));
    lbEmail->setFont(negrito);
    lbEmail->setStyleSheet(QStringLiteral("color: navy"));
    lbEmail->setAlignment(Qt::AlignCenter);
    lbEmail->setMinimumWidth(570);
    edCodValidacaoEmail = new QLineEdit(this);
    edCodValidacaoEmail->setObjectName(QStringLiteral("edCodValidacaoEmail"));
    edCodValidacaoEmail->setAlignment(Qt::AlignCenter);
    QFont grande = edCodValidacaoEmail->font();
    grande.setPointSize(20);
    edCodValidacaoEmail->setFont(grande);
    // The buttons' panel; a check's progress display covers it.
    pnBotoes = new QWidget(this);
    pnBotoes->setObjectName(QStringLiteral("pnBotoes"));
    pnBotoes->setMinimumHeight(40);
    btValidarEmail = new QPushButton(QStringLiteral("Validar Email"), pnBotoes);
    btValidarEmail->setObjectName(QStringLiteral("btValidarEmail"));
    btValidarEmail->setAutoDefault(false);
    btFechar = new QPushButton(QStringLiteral("Fechar"), pnBotoes);
    btFechar->setObjectName(QStringLiteral("btFechar"));
    btFechar->setAutoDefault(false);
    layout->addWidget(texto);
    layout->addWidget(lbEmail);
    layout->addWidget(edCodValidacaoEmail);
    auto* botoes = new QHBoxLayout(pnBotoes);
    botoes->setContentsMargins(0, 0, 0, 0);
    botoes->addWidget(btValidarEmail);
    botoes->addWidget(btFechar);
    layout->addWidget(pnBotoes);
    connect(btValidarEmail, &QPushButton::clicked, this, &TfrmValidarEmail::btValidarEmailClick);
    // Enter in the code field clicks Validar Email; because the buttons are not auto-default,
    // Enter does not also press one of them.
    connect(edCodValidacaoEmail, &QLineEdit::returnPressed, btValidarEmail, &QPushButton::click);
    connect(btFechar, &QPushButton::clicked, this, &QDialog::reject);
    m_trabalho = new platform::TrabalhoSegundoPlano(this);
    m_progresso = new ProgressoTrabalho(m_trabalho, pnBotoes);
    // Validar Email is disabled while a check runs, and btValidarEmailClick also returns early, so
    // only one check runs at a time.
    m_progresso->DesabilitarDurante({btValidarEmail});
}

TfrmValidarEmail::~TfrmValidarEmail()
{
    // The check writes to the ticket's requester: it stops and its thread ends first.
    delete m_trabalho;
}

// Esc and Fechar arrive here rather than at closeEvent, so both paths cancel the check.
void TfrmValidarEmail::reject()
{
    m_trabalho->Cancelar();
    QDialog::reject();
}

void TfrmValidarEmail::closeEvent(QCloseEvent* event)
{
    m_trabalho->Cancelar();
    QDialog::closeEvent(event);
}

void TfrmValidarEmail::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The field is cleared on every show, so a dialog shown again starts with no old code.
    edCodValidacaoEmail->clear();
    edCodValidacaoEmail->setFocus();
}

void TfrmValidarEmail::btValidarEmailClick()
{
    if (m_trabalho->EmAndamento()) return;
    // The answer is shared between the body and the end callback. The e-mail and code are copied,
    // so the worker reads no member or widget.
    auto resposta = std::make_shared<CadastroTicket::RespostaServico>();
    CadastroTicket* cadastro = &m_cadastro;
    const QString email = m_email;
    const QString codigo = edCodValidacaoEmail->text();
    // The field is locked so the code on screen stays the one being checked.
    edCodValidacaoEmail->setEnabled(false);
    m_trabalho->Iniciar(
        QStringLiteral("Validando o código..."),
        [cadastro, email, codigo, resposta] { *resposta = cadastro->ValidarCodigo(email, codigo); },
        [this, resposta](const platform::TrabalhoSegundoPlano::Fim& fim) {
            edCodValidacaoEmail->setEnabled(true);
            // A code the host accepted counts, even when Cancelar came after its answer.
            if (resposta->sucesso) {
                accept();
                return;
            }
            if (fim.erro)
                Erro(fim.mensagem());
            else if (fim.cancelado)
                Alerta(QStringLiteral("Validação cancelada: o código não foi conferido."));
            else
                Erro(resposta->mensagem);
            // After a rejection the dialog is hidden, so focus returns to the field only while the
            // dialog is still on screen.
            if (isVisible()) edCodValidacaoEmail->setFocus();
        });
}
