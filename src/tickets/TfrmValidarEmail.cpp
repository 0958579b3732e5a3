#include "TfrmValidarEmail.h"

#include "CadastroTicket.h"
#include "ExecucaoSegura.h"
#include "core/TSistema.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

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
    btValidarEmail = new QPushButton(QStringLiteral("Validar Email"), this);
    btValidarEmail->setObjectName(QStringLiteral("btValidarEmail"));
    btValidarEmail->setAutoDefault(false);
    btFechar = new QPushButton(QStringLiteral("Fechar"), this);
    btFechar->setObjectName(QStringLiteral("btFechar"));
    btFechar->setAutoDefault(false);
    layout->addWidget(texto);
    layout->addWidget(lbEmail);
    layout->addWidget(edCodValidacaoEmail);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btValidarEmail);
    botoes->addWidget(btFechar);
    layout->addLayout(botoes);
    connect(btValidarEmail, &QPushButton::clicked, this, &TfrmValidarEmail::btValidarEmailClick);
    connect(edCodValidacaoEmail, &QLineEdit::returnPressed, btValidarEmail, &QPushButton::click);
    connect(btFechar, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmValidarEmail::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    edCodValidacaoEmail->clear();
    edCodValidacaoEmail->setFocus();
}

void TfrmValidarEmail::btValidarEmailClick()
{
    CadastroTicket::RespostaServico resposta;
    if (!ExecucaoSegura::Executar(
            [&] { resposta = m_cadastro.ValidarCodigo(m_email, edCodValidacaoEmail->text()); }))
        return;
    if (resposta.sucesso) {
        accept();
        return;
    }
    Erro(resposta.mensagem);
    edCodValidacaoEmail->setFocus();
}
