#include "TfrmDadosSolicitante.h"

#include "CadastroTicket.h"
#include "ExecucaoSegura.h"
#include "TfrmValidarEmail.h"
#include "core/TSistema.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

TfrmDadosSolicitante::TfrmDadosSolicitante(QWidget* pai, CadastroTicket& cadastro)
    : QDialog(pai), m_cadastro(cadastro)
{
    setObjectName(QStringLiteral("frmDadosSolicitante"));
    setWindowTitle(QStringLiteral("Dados Solicitante"));
    auto* layout = new QFormLayout(this);
    auto edit = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        return e;
    };
    edNomeSolicitante = edit("edNomeSolicitante");
    edSobrenomeSolicitante = edit("edSobrenomeSolicitante");
    edEmailSolicitante = edit("edEmailSolicitante");
    layout->addRow(QStringLiteral("Nome "), edNomeSolicitante);
    layout->addRow(QStringLiteral("Sobrenome"), edSobrenomeSolicitante);
    layout->addRow(QStringLiteral("Email"), edEmailSolicitante);
    btGravarDadosSolicitante = new QPushButton(QStringLiteral("Gravar Dados Solicitante"), this);
    btGravarDadosSolicitante->setObjectName(QStringLiteral("btGravarDadosSolicitante"));
    btGravarDadosSolicitante->setAutoDefault(false);
    btFechar = new QPushButton(QStringLiteral("Fechar"), this);
    btFechar->setObjectName(QStringLiteral("btFechar"));
    btFechar->setAutoDefault(false);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btGravarDadosSolicitante);
    botoes->addWidget(btFechar);
    layout->addRow(botoes);
    connect(btGravarDadosSolicitante, &QPushButton::clicked, this,
            &TfrmDadosSolicitante::btGravarDadosSolicitanteClick);
    connect(btFechar, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmDadosSolicitante::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    const auto& s = m_cadastro.DadosSolicitante();
    edEmailSolicitante->setText(s.email);
    QStringList partes = s.nomeCompleto.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    edNomeSolicitante->setText(partes.isEmpty() ? QString() : partes.takeFirst());
    edSobrenomeSolicitante->setText(partes.join(QLatin1Char(' ')));
}

void TfrmDadosSolicitante::btGravarDadosSolicitanteClick()
{
    const QString nome = edNomeSolicitante->text();
    const QString sobrenome = edSobrenomeSolicitante->text();
    const QString email = edEmailSolicitante->text().trimmed();
    const QString aviso = CadastroTicket::VerificarSolicitante(nome, sobrenome, email);
    if (!aviso.isEmpty()) {
        Alerta(aviso);
        return;
    }
    if (m_cadastro.PrecisaValidar(email)) {
        CadastroTicket::RespostaServico resposta;
        if (!ExecucaoSegura::Executar([&] {
                resposta = m_cadastro.SolicitarCodigo(email, nome.trimmed() + QLatin1Char(' ') +
                                                                 sobrenome.trimmed());
            }))
            return;
        if (!resposta.sucesso) {
            Erro(resposta.mensagem);
            return;
        }
        TfrmValidarEmail validar(this, m_cadastro, email);
        if (validar.exec() != QDialog::Accepted || !m_cadastro.DadosSolicitante().emailValidado) return;
    }
    if (ExecucaoSegura::Executar([&] { m_cadastro.GravarSolicitante(nome, sobrenome, email); })) accept();
}
