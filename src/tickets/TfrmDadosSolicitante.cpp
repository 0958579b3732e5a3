/*
 * Edits the ticket's requester. On show, the stored full name is split into name and surname. On
 * save, the typed values are checked, then stored either at once or, when CadastroTicket says the
 * e-mail needs proving, only after a code is requested on the worker and accepted in
 * TfrmValidarEmail. Storing writes the requester on the GUI thread, then looks up or creates the
 * tracker user on the worker, and accepts the dialog if it is still visible. Rejecting or closing
 * cancels the running request, and each finish callback re-enables the edits before it checks
 * isVisible.
 */
#include "TfrmDadosSolicitante.h"

#include "CadastroTicket.h"
#include "ExecucaoSegura.h"
#include "TfrmValidarEmail.h"
#include "controls/ProgressoTrabalho.h"
#include "core/TSistema.h"
#include "platform/TrabalhoSegundoPlano.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <memory>

// m_cadastro is held by reference, so the CadastroTicket must outlive this dialog and every
// request its worker runs.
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
    // The buttons' panel; a request's progress display covers it.
    pnBotoes = new QWidget(this);
    pnBotoes->setObjectName(QStringLiteral("pnBotoes"));
    pnBotoes->setMinimumHeight(40);
    btGravarDadosSolicitante = new QPushButton(QStringLiteral("Gravar Dados Solicitante"), pnBotoes);
    btGravarDadosSolicitante->setObjectName(QStringLiteral("btGravarDadosSolicitante"));
    // Without this, Enter in any of the edits would press this button as the dialog's default.
    btGravarDadosSolicitante->setAutoDefault(false);
    btFechar = new QPushButton(QStringLiteral("Fechar"), pnBotoes);
    btFechar->setObjectName(QStringLiteral("btFechar"));
    btFechar->setAutoDefault(false);
    auto* botoes = new QHBoxLayout(pnBotoes);
    botoes->setContentsMargins(0, 0, 0, 0);
    botoes->addWidget(btGravarDadosSolicitante);
    botoes->addWidget(btFechar);
    layout->addRow(pnBotoes);
    connect(btGravarDadosSolicitante, &QPushButton::clicked, this,
            &TfrmDadosSolicitante::btGravarDadosSolicitanteClick);
    // Fechar goes through the overridden reject, so a running request is cancelled before the
    // window hides.
    connect(btFechar, &QPushButton::clicked, this, &QDialog::reject);
    m_trabalho = new platform::TrabalhoSegundoPlano(this);
    m_progresso = new ProgressoTrabalho(m_trabalho, pnBotoes);
    // Only the save button is handed to the progress display; the three edits are switched by
    // habilitar around each Iniciar call.
    m_progresso->DesabilitarDurante({btGravarDadosSolicitante});
}

TfrmDadosSolicitante::~TfrmDadosSolicitante()
{
    // The requests write to the ticket's requester: they stop and their thread ends first.
    delete m_trabalho;
}

void TfrmDadosSolicitante::reject()
{
    // Cancelar comes first; the finish callbacks then find isVisible false once QDialog::reject
    // has hidden the window, so they ask nothing further.
    m_trabalho->Cancelar();
    QDialog::reject();
}

void TfrmDadosSolicitante::closeEvent(QCloseEvent* event)
{
    // Covers a close that does not go through Fechar, so the worker is asked to stop however the
    // window goes.
    m_trabalho->Cancelar();
    QDialog::closeEvent(event);
}

// Only the edits are switched here; the save button follows the progress display.
void TfrmDadosSolicitante::habilitar(bool sim)
{
    edNomeSolicitante->setEnabled(sim);
    edSobrenomeSolicitante->setEnabled(sim);
    edEmailSolicitante->setEnabled(sim);
}

void TfrmDadosSolicitante::showEvent(QShowEvent* event)
{
    // The fields are refilled on every show, so values typed but not saved are dropped when the
    // window is reopened.
    QDialog::showEvent(event);
    const auto& s = m_cadastro.DadosSolicitante();
    edEmailSolicitante->setText(s.email);
    // For "Ana  Maria Souza", SkipEmptyParts drops the empty piece between the double spaces,
    // giving name "Ana" and surname "Maria Souza"; an empty full name leaves both fields empty.
    QStringList partes = s.nomeCompleto.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    edNomeSolicitante->setText(partes.isEmpty() ? QString() : partes.takeFirst());
    edSobrenomeSolicitante->setText(partes.join(QLatin1Char(' ')));
}

void TfrmDadosSolicitante::btGravarDadosSolicitanteClick()
{
    // A second click while a request runs is ignored rather than queued.
    if (m_trabalho->EmAndamento()) return;
    const QString nome = edNomeSolicitante->text();
    const QString sobrenome = edSobrenomeSolicitante->text();
    // Only the e-mail is trimmed here; name and surname reach VerificarSolicitante and gravar as
    // typed and are trimmed only to build nomeCompleto.
    const QString email = edEmailSolicitante->text().trimmed();
    const QString aviso = CadastroTicket::VerificarSolicitante(nome, sobrenome, email);
    if (!aviso.isEmpty()) {
        Alerta(aviso);
        return;
    }
    // An e-mail that needs no proof is stored straight away, with no code request.
    if (!m_cadastro.PrecisaValidar(email)) {
        gravar(nome, sobrenome, email);
        return;
    }
    // The answer lives in a shared_ptr captured by both lambdas, so the worker's write and the
    // callback's read use one object that outlives this call; the work lambda takes the cadastro
    // pointer, not the dialog.
    auto resposta = std::make_shared<CadastroTicket::RespostaServico>();
    CadastroTicket* cadastro = &m_cadastro;
    const QString nomeCompleto = nome.trimmed() + QLatin1Char(' ') + sobrenome.trimmed();
    habilitar(false);
    m_trabalho->Iniciar(
        QStringLiteral("Solicitando o código de validação..."),
        [cadastro, email, nomeCompleto, resposta] { *resposta = cadastro->SolicitarCodigo(email, nomeCompleto); },
        [this, nome, sobrenome, email, resposta](const platform::TrabalhoSegundoPlano::Fim& fim) {
            // Re-enabled first, in every outcome, including a window closed meanwhile.
            habilitar(true);
            // Closed meanwhile: nothing was stored, and nothing more is asked.
            if (!isVisible()) return;
            // A code the host said it sent counts, even when Cancelar came after its answer.
            if (resposta->sucesso) {
                validarEGravar(nome, sobrenome, email);
                return;
            }
            // A worker error is reported before a cancel, and the service's own refusal text only
            // when neither happened.
            if (fim.erro)
                Erro(QStringLiteral("O código de validação não foi solicitado: %1\rOs dados não foram gravados.")
                         .arg(fim.mensagem()));
            else if (fim.cancelado)
                Alerta(QStringLiteral("Solicitação cancelada: o código de validação pode não ter sido enviado e os "
                                      "dados não foram gravados."));
            else
                Erro(resposta->mensagem);
        });
}

void TfrmDadosSolicitante::validarEGravar(const QString& nome, const QString& sobrenome, const QString& email)
{
    // Owned by this window, which may be closed and freed while the code is typed.
    QPointer<TfrmDadosSolicitante> vivo(this);
    // The QPointer turns null if this dialog, and with it its child, is destroyed during exec, and
    // deleting a null pointer does nothing.
    QPointer<TfrmValidarEmail> validar = new TfrmValidarEmail(this, m_cadastro, email);
    const int resultado = validar->exec();
    delete validar;
    // vivo is tested first because m_cadastro cannot be read once this dialog is gone; the
    // requester is stored only if the code dialog was accepted and the e-mail is marked validated.
    if (!vivo || resultado != QDialog::Accepted || !m_cadastro.DadosSolicitante().emailValidado) return;
    gravar(nome, sobrenome, email);
}

void TfrmDadosSolicitante::gravar(const QString& nome, const QString& sobrenome, const QString& email)
{
    // The access database on this thread (its connection); the tracker user on the worker.
    if (!ExecucaoSegura::Executar([&] { m_cadastro.GravarDadosSolicitante(nome, sobrenome, email); })) return;
    CadastroTicket* cadastro = &m_cadastro;
    habilitar(false);
    m_trabalho->Iniciar(
        QStringLiteral("Procurando o solicitante no tracker..."),
        [cadastro, nome, sobrenome] { cadastro->GarantirUsuarioTracker(nome, sobrenome); },
        [this](const platform::TrabalhoSegundoPlano::Fim& fim) {
            habilitar(true);
            // The requester is stored either way; a missing tracker user is looked up and
            // created again at the next ticket.
            if (fim.erro)
                Erro(QStringLiteral("Dados do solicitante gravados.\r%1").arg(fim.mensagem()));
            else if (fim.cancelado && m_cadastro.DadosSolicitante().idTracker == 0)
                Alerta(QStringLiteral("Dados do solicitante gravados, mas o usuário do tracker não foi confirmado: "
                                      "será procurado de novo no próximo ticket."));
            // The dialog is accepted after an error or cancel too, because the requester is
            // already stored.
            if (isVisible()) accept();
        });
}
