/*
 * The e-mail form. Recipients are gathered into a ListaDestinatarios from clients, suppliers or
 * representatives, or typed by hand, next to a subject, an HTML body and one attachment. The send
 * itself starts from the PainelEnvioEmail, either over SMTP or through the desktop mail program.
 * Each send runs on the form's one TrabalhoSegundoPlano: inputs are copied from the widgets first,
 * a worker lambda does the sending and logging, and a finishing lambda restores the send button
 * and reports. Addresses that the SMTP server left unconfirmed are kept in m_talvezEnviados across
 * sends, so a later send asks before repeating them.
 */
#include "TfrmEnviarEmailPadrao.h"

#include "CampoTextoEmail.h"
#include "ConfiguracaoSmtp.h"
#include "DialogosEmail.h"
#include "EditorHtmlEmail.h"
#include "EnvioEmail.h"
#include "ErroSmtp.h"
#include "ListaDestinatarios.h"
#include "PainelEnvioEmail.h"
#include "TOleOutLook.h"
#include "controls/PosicaoJanela.h"
#include "controls/ProgressoTrabalho.h"
#include "controls/TWQButton.h"
#include "core/ESistemaError.h"
#include "core/TSistema.h"
#include "db/ClientDataSet.h"
#include "db/DatabaseError.h"
#include "db/Query.h"
#include "platform/TrabalhoSegundoPlano.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <memory>

const QString TfrmEnviarEmailPadrao::kCaminhoTela = QStringLiteral("/Enviar Email");

namespace {

// A QPointer holds the most recently built form and becomes null once that form is destroyed.
QPointer<TfrmEnviarEmailPadrao>& referencia()
{
    static QPointer<TfrmEnviarEmailPadrao> janela;
    return janela;
}

// The size matters only for string fields; memo fields keep 0.
db::FieldDef campo(const QString& nome, db::FieldType tipo, int tamanho = 0)
{
    db::FieldDef f;
    f.name = nome;
    f.type = tipo;
    f.size = tamanho;
    return f;
}

QString mensagemDe(const std::exception& e)
{
    // Project exceptions carry their own message; any other exception falls back to what(), read
    // as UTF-8.
    if (const auto* s = dynamic_cast<const ESistemaError*>(&e)) return s->message();
    if (const auto* d = dynamic_cast<const db::DatabaseError*>(&e)) return d->message();
    if (const auto* m = dynamic_cast<const ErroSmtp*>(&e)) return m->message();
    return QString::fromUtf8(e.what());
}

} // namespace

TfrmEnviarEmailPadrao::TfrmEnviarEmailPadrao(QWidget* owner) : TfMdiChild(owner, kCaminhoTela)
{
    setObjectName(QStringLiteral("frmEnviarEmailPadrao"));
    setWindowTitle(QStringLiteral("Enviar Email"));
    montarTela();
    Sistema()->AtribuirConexao(this);
    // Set last, so the reference only ever points at a fully built form.
    referencia() = this;
}

TfrmEnviarEmailPadrao::~TfrmEnviarEmailPadrao()
{
    // A send still running is cancelled and its worker joined before the widgets go.
    delete m_trabalho;
    m_trabalho = nullptr;
}

void TfrmEnviarEmailPadrao::closeEvent(QCloseEvent* event)
{
    // While a send is in progress, AdiarFechamento can hold the close back; the ignored event
    // leaves the window open.
    if (m_progresso && m_progresso->AdiarFechamento(this)) {
        event->ignore();
        return;
    }
    TfMdiChild::closeEvent(event);
}

void TfrmEnviarEmailPadrao::reject()
{
    // reject hides the dialog without a close event (Esc takes this path), so it needs the same
    // check.
    if (m_progresso && m_progresso->AdiarFechamento(this)) return;
    TfMdiChild::reject();
}

TfrmEnviarEmailPadrao* TfrmEnviarEmailPadrao::frmEnviarEmailPadrao()
{
    // Null when no form exists.
    return referencia();
}

int TfrmEnviarEmailPadrao::EnviarRelatorio(QWidget* dono, const QString& assunto, const QString& mensagem,
                                           const QString& anexo)
{
    // The form lives on the stack for the modal run only; ShowModal's result is returned to the
    // caller.
    TfrmEnviarEmailPadrao janela(dono);
    janela.edAssunto->setText(assunto);
    janela.DefinirMensagem(mensagem);
    janela.feArquivo->setText(anexo);
    return janela.ShowModal();
}

void TfrmEnviarEmailPadrao::montarTela()
{
    resize(668, 578);
    // On the window it was opened from (a report preview), else on the main window; on the
    // screen in any case.
    const QWidget* dono = parentWidget() ? parentWidget() : qobject_cast<QWidget*>(Sistema()->FormPrincipal());
    PosicaoJanela::CentrarNoDono(this, dono);

    // The model is a child of the form and lives as long as it does.
    m_cdsEmails = new ListaDestinatarios(this);
    m_cdsEmails->setObjectName(QStringLiteral("cdsEmails"));

    pcPaginas = new QTabWidget(this);
    pcPaginas->setObjectName(QStringLiteral("pcPaginas"));
    pcPaginas->setGeometry(4, 4, 660, 530);

    // Page "Enviar Para"
    auto* tsEnviarPara = new QWidget;
    tsEnviarPara->setObjectName(QStringLiteral("tsEnviarPara"));
    pcPaginas->addTab(tsEnviarPara, QStringLiteral("Enviar Para"));
    // Creates a TWQButton with its action key and object name on the given page.
    const auto botao = [](const QString& texto, const QString& acao, const char* nome, QWidget* pai) {
        auto* b = new TWQButton(texto, acao, pai);
        b->setObjectName(QString::fromLatin1(nome));
        return b;
    };
    btCliente = botao(QStringLiteral("Cliente"), QStringLiteral("ADD"), "btCliente", tsEnviarPara);
    btCliente->setGeometry(8, 8, 110, 30);
    btFornecedor = botao(QStringLiteral("Fornecedor"), QStringLiteral("ADD"), "btFornecedor", tsEnviarPara);
    btFornecedor->setGeometry(122, 8, 110, 30);
    btRepresentante =
        botao(QStringLiteral("Representante"), QStringLiteral("ADD"), "btRepresentante", tsEnviarPara);
    btRepresentante->setGeometry(236, 8, 120, 30);
    btManual = botao(QStringLiteral("Manual"), QStringLiteral("ADD"), "btManual", tsEnviarPara);
    btManual->setGeometry(360, 8, 100, 30);
    ckSelecionarTodos = new QCheckBox(QStringLiteral("Selecionar Todos com Endereço de Email"), tsEnviarPara);
    ckSelecionarTodos->setObjectName(QStringLiteral("ckSelecionarTodos"));
    ckSelecionarTodos->setGeometry(8, 44, 400, 20);
    dbgEmails = new QTableView(tsEnviarPara);
    dbgEmails->setObjectName(QStringLiteral("dbgEmails"));
    dbgEmails->setGeometry(8, 68, 640, 390);
    dbgEmails->setModel(m_cdsEmails);
    // Read-only rows with single selection: Remover acts on the current row only.
    dbgEmails->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgEmails->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgEmails->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgEmails->verticalHeader()->hide();
    dbgEmails->verticalHeader()->setDefaultSectionSize(18);
    dbgEmails->setColumnWidth(ListaDestinatarios::ColEndereco, 479);
    dbgEmails->setColumnWidth(ListaDestinatarios::ColTipo, 114);
    btRemover =
        botao(QStringLiteral("Remover Endereço"), QStringLiteral("REMOVER"), "btRemover", tsEnviarPara);
    btRemover->setGeometry(8, 464, 150, 30);

    // Page "Email"
    auto* tsEmail = new QWidget;
    tsEmail->setObjectName(QStringLiteral("tsEmail"));
    pcPaginas->addTab(tsEmail, QStringLiteral("Email"));
    auto* lbAssunto = new QLabel(QStringLiteral("Assunto"), tsEmail);
    lbAssunto->setGeometry(8, 6, 200, 16);
    edAssunto = new QLineEdit(tsEmail);
    edAssunto->setObjectName(QStringLiteral("edAssunto"));
    edAssunto->setGeometry(8, 22, 640, 22);
    lbAssunto->setBuddy(edAssunto);
    auto* lbMensagem = new QLabel(QStringLiteral("Mensagem:"), tsEmail);
    lbMensagem->setGeometry(8, 48, 200, 16);
    m_editor = new EditorHtmlEmail(tsEmail);
    m_editor->setObjectName(QStringLiteral("WebBrowser1"));
    m_editor->setGeometry(8, 64, 640, 340);
    auto* gbAnexo = new QGroupBox(QStringLiteral("Anexo"), tsEmail);
    gbAnexo->setObjectName(QStringLiteral("gbAnexo"));
    gbAnexo->setGeometry(8, 410, 640, 50);
    feArquivo = new QLineEdit(gbAnexo);
    feArquivo->setObjectName(QStringLiteral("feArquivo"));
    feArquivo->setGeometry(8, 20, 594, 22);
    btProcurarArquivo = new QToolButton(gbAnexo);
    btProcurarArquivo->setObjectName(QStringLiteral("btProcurarArquivo"));
    btProcurarArquivo->setText(QStringLiteral("..."));
    btProcurarArquivo->setGeometry(606, 20, 26, 22);
    btEnviarEmail = botao(QStringLiteral("Enviar Email"), QStringLiteral("EMAIL"), "btEnviarEmail", tsEmail);
    btEnviarEmail->setGeometry(8, 466, 130, 30);

    btFechar = botao(QStringLiteral("Fechar"), QStringLiteral("FECHAR"), "btFechar", this);
    btFechar->setGeometry(574, 540, 90, 30);

    m_painel = new PainelEnvioEmail(this);
    // The worker is a child of the form. Its progress display goes inside the panel's bottom
    // frame, where the existing header comment says it covers the panel.
    m_trabalho = new platform::TrabalhoSegundoPlano(this);
    m_progresso = new ProgressoTrabalho(m_trabalho, m_painel->pnBotoes);
    // Log lines that the worker reports reach the panel's log through this signal.
    connect(m_trabalho, &platform::TrabalhoSegundoPlano::Registro, m_painel, &PainelEnvioEmail::Registrar);
    // Closing the send panel stops the send, as "Cancelar" does.
    connect(m_painel, &QDialog::finished, m_trabalho, &platform::TrabalhoSegundoPlano::Cancelar);

    connect(btCliente, &QPushButton::clicked, this, &TfrmEnviarEmailPadrao::btClienteClick);
    connect(btFornecedor, &QPushButton::clicked, this, &TfrmEnviarEmailPadrao::btFornecedorClick);
    connect(btRepresentante, &QPushButton::clicked, this, &TfrmEnviarEmailPadrao::btRepresentanteClick);
    connect(btManual, &QPushButton::clicked, this, &TfrmEnviarEmailPadrao::btManualClick);
    connect(btRemover, &QPushButton::clicked, this, &TfrmEnviarEmailPadrao::btRemoverClick);
    connect(btEnviarEmail, &QPushButton::clicked, this, &TfrmEnviarEmailPadrao::btEnviarEmailClick);
    connect(m_painel->btnEnviar, &QPushButton::clicked, this, &TfrmEnviarEmailPadrao::btnEnviarClick);
    // close() goes through closeEvent, so a running send can still hold the window open.
    connect(btFechar, &QPushButton::clicked, this, &QDialog::close);
    connect(btProcurarArquivo, &QToolButton::clicked, this, [this] {
        const QString caminho = DialogosEmail::EscolherAnexo(this);
        // An empty choice leaves the attachment field as it was.
        if (!caminho.isEmpty()) feArquivo->setText(caminho);
    });
    // The form always opens on the recipients page.
    pcPaginas->setCurrentIndex(0);
}

void TfrmEnviarEmailPadrao::FormShow()
{
    TfMdiChild::FormShow();
    try {
        // The stored SMTP password for m_grupo fills the panel; when reading fails, the field
        // stays empty.
        m_painel->edSenha->setText(Sistema()->LerParametro(m_grupo, QStringLiteral("SENHA")));
    } catch (const std::exception&) {
        // The parameter store has already said what went wrong; the password can be typed.
    }
}

void TfrmEnviarEmailPadrao::DefinirMensagem(const QString& html)
{
    m_editor->DefinirHtml(html);
}

QString TfrmEnviarEmailPadrao::MensagemHtml() const
{
    return m_editor->Html();
}

bool TfrmEnviarEmailPadrao::AdicionarEmail(const QString& endereco, const QString& tipo)
{
    // False for an empty or already listed address; callers ignore the result.
    return m_cdsEmails->Adicionar(endereco, tipo);
}

void TfrmEnviarEmailPadrao::AdicionarTodos(const QString& sql, const QString& tipo)
{
    try {
        db::Query q;
        q.setConnection(Sistema()->connPrincipal());
        q.setSql(sql);
        q.open();
        // Each query row adds its EMAIL column; empty and repeated addresses are dropped by
        // Adicionar.
        for (; !q.eof(); q.next())
            AdicionarEmail(q.fieldByName(QStringLiteral("EMAIL")).asString(), tipo);
    } catch (const db::DatabaseError& e) {
        Erro(e.message());
    }
    // Unchecked after every bulk add, even a failed one, so the next click picks a single entry
    // again.
    ckSelecionarTodos->setChecked(false);
}

void TfrmEnviarEmailPadrao::btClienteClick()
{
    // A checked box adds every client; otherwise the single choice from the dialog goes through
    // Adicionar, which drops an empty or already listed address. The SQL aliases its column to
    // EMAIL, the name AdicionarTodos reads.
    if (ckSelecionarTodos->isChecked())
        AdicionarTodos(
            QStringLiteral(
                "select EMAIL_CL EMAIL from CLIENTE where (EMAIL_CL is not null) or (EMAIL_CL <> '')"),
            QStringLiteral("Cliente"));
    else
        AdicionarEmail(DialogosEmail::SelecionarCliente(this), QStringLiteral("Cliente"));
}

void TfrmEnviarEmailPadrao::btFornecedorClick()
{
    // Same choice as for clients, on the supplier table and its e-mail column.
    if (ckSelecionarTodos->isChecked())
        AdicionarTodos(
            QStringLiteral(
                "select E_MAIL EMAIL from FORNECEDOR where (E_MAIL is not null) or (E_MAIL <> '')"),
            QStringLiteral("Fornecedor"));
    else
        AdicionarEmail(DialogosEmail::SelecionarFornecedor(this), QStringLiteral("Fornecedor"));
}

void TfrmEnviarEmailPadrao::btRepresentanteClick()
{
    // Same choice as for clients, on the representative table.
    if (ckSelecionarTodos->isChecked())
        AdicionarTodos(
            QStringLiteral(
                "select EMAIL_RE EMAIL from REPRESENTANTE where (EMAIL_RE is not null) or (EMAIL_RE <> '')"),
            QStringLiteral("Representante"));
    else
        AdicionarEmail(DialogosEmail::SelecionarRepresentante(this), QStringLiteral("Representante"));
}

void TfrmEnviarEmailPadrao::btManualClick()
{
    AdicionarEmail(DialogosEmail::DigitarEmail(this), QStringLiteral("Manual"));
}

void TfrmEnviarEmailPadrao::btRemoverClick()
{
    const QModelIndex atual = dbgEmails->currentIndex();
    // Nothing happens when no row is current.
    if (atual.isValid()) m_cdsEmails->Remover(atual.row());
}

void TfrmEnviarEmailPadrao::btEnviarEmailClick()
{
    // open() shows the panel window-modal and returns at once; the send starts from the panel's
    // own button.
    m_painel->open();
}

void TfrmEnviarEmailPadrao::registrar(const QString& linha)
{
    m_painel->Registrar(linha);
}

void TfrmEnviarEmailPadrao::btnEnviarClick()
{
    // A click while a send runs is ignored.
    if (m_trabalho->EmAndamento()) return;
    const bool smtp = m_painel->rbSmtp->isChecked();
    // The desktop's mail program logs in by itself; only SMTP needs the password.
    if (smtp && m_painel->edSenha->text().trimmed().isEmpty()) {
        Alerta(QStringLiteral("Informe a Senha do SMTP."));
        return;
    }
    // The checks run in order (password, recipients, subject) and the first one that fails stops
    // the send.
    if (m_cdsEmails->Quantidade() == 0) {
        Alerta(QStringLiteral("O campo Enviar Para deve ser preenchido!"));
        return;
    }
    if (edAssunto->text().trimmed().isEmpty()) {
        Alerta(QStringLiteral("O campo Assunto deve ser preenchido!"));
        return;
    }
    TWQButton* bt = m_painel->btnEnviar;
    // Disabled until envioTerminou runs, either from the finishing lambda or from
    // falhaAntesDeEnviar.
    bt->setEnabled(false);
    bt->setText(QStringLiteral("Aguarde..."));
    try {
        if (smtp)
            enviarSmtp();
        else
            enviarProgramaEmail();
    } catch (const std::exception& e) {
        // Exceptions thrown on this thread, such as reading the settings, land here before any
        // worker starts.
        falhaAntesDeEnviar(mensagemDe(e));
    }
}

void TfrmEnviarEmailPadrao::falhaAntesDeEnviar(const QString& mensagem)
{
    registrar(QStringLiteral("   ERRO: ") + mensagem);
    registrar(QStringLiteral("Nenhum email foi enviado."));
    // The button is restored before the error box is shown.
    envioTerminou();
    Erro(mensagem);
}

void TfrmEnviarEmailPadrao::envioTerminou()
{
    m_painel->btnEnviar->setEnabled(true);
    m_painel->btnEnviar->setText(QStringLiteral("Enviar Emails"));
}

void TfrmEnviarEmailPadrao::enviarSmtp()
{
    // Settings come from the database, which stays on this thread; the worker only talks SMTP.
    const ConfiguracaoSmtp cfg = ConfiguracaoSmtp::Ler(m_grupo, m_painel->edSenha->text());
    QStringList destinatarios = m_cdsEmails->Enderecos();
    // A message that may already be in the server's hands goes again only when the user says so.
    QStringList emDuvida;
    // Stored addresses are already lower case, and the doubt set is keyed the same way.
    for (const QString& e : destinatarios)
        if (m_talvezEnviados.contains(e.toLower())) emDuvida.append(e);
    if (!emDuvida.isEmpty() &&
        !Confirmacao((emDuvida.size() == 1
                          ? QStringLiteral("O email para %1 pode ter sido enviado no envio anterior (o servidor não "
                                           "confirmou). Enviar novamente?")
                          : QStringLiteral("Os emails para %1 podem ter sido enviados no envio anterior (o servidor "
                                           "não confirmou). Enviar novamente?"))
                         .arg(emDuvida.join(QStringLiteral(", "))))) {
        // When the user declines, each address in doubt is dropped from this send and noted in the
        // log. If it accepts, all of them go.
        for (const QString& e : emDuvida) {
            destinatarios.removeAll(e);
            registrar(QStringLiteral("   Não reenviado (pode ter sido enviado antes): ") + e);
        }
        // With nothing left to send, the send ends here, with the button restored.
        if (destinatarios.isEmpty()) {
            registrar(QStringLiteral("Nenhum email foi enviado."));
            envioTerminou();
            return;
        }
    }
    const QString assunto = edAssunto->text();
    const QString html = MensagemHtml();
    const QString anexo = feArquivo->text();
    // Only copies and the shared result are captured, so the worker never reads a widget. The
    // worker fills resultado and the finishing lambda reads it.
    auto resultado = std::make_shared<EnvioEmail::Resultado>();
    m_trabalho->Iniciar(
        QStringLiteral("Enviando emails..."),
        [=] {
            *resultado = EnvioEmail::EnviarSmtp(cfg, destinatarios, assunto, html, anexo, [](const QString& linha) {
                // Lines go through the worker's static Registrar instead of the panel, so the
                // worker never writes to a widget.
                platform::TrabalhoSegundoPlano::Registrar(linha);
            });
        },
        [this, resultado](const platform::TrabalhoSegundoPlano::Fim& fim) {
            if (fim.erro) {
                // Everything that throws does so before the first message goes.
                falhaAntesDeEnviar(fim.mensagem());
                return;
            }
            envioTerminou();
            const EnvioEmail::Resultado& r = *resultado;
            // Doubtful addresses are added before confirmed ones are removed. An address in doubt
            // from last time that was sent now leaves the set, and one left unconfirmed now joins
            // it.
            for (const QString& e : r.talvezEnviados)
                m_talvezEnviados.insert(e.toLower());
            // Sent now: no longer in doubt.
            for (const QString& e : r.enviados)
                m_talvezEnviados.remove(e.toLower());
            // Two doubtful addresses give "2 pode(m) ter sido enviado(s) (a, b), ", placed before
            // the failure count in the cancel message.
            const QString talvez =
                r.talvezEnviados.isEmpty()
                    ? QString()
                    : QStringLiteral("%1 pode(m) ter sido enviado(s) (%2), ")
                          .arg(r.talvezEnviados.size())
                          .arg(r.talvezEnviados.join(QStringLiteral(", ")));
            // A cancelled send gets a summary and a general error gets its message. A clean finish
            // shows nothing beyond the log.
            if (r.cancelado)
                Alerta(QStringLiteral("Envio cancelado: %1 email(s) enviado(s), %2%3 com falha, %4 não enviado(s).")
                           .arg(r.enviados.size())
                           .arg(talvez)
                           .arg(r.falhas.size())
                           .arg(r.naoEnviados.size()));
            else if (!r.erroGeral.isEmpty())
                Erro(r.erroGeral);
        });
}

void TfrmEnviarEmailPadrao::enviarProgramaEmail()
{
    // Shared between the worker lambda, which fills it, and the finishing lambda, which reports
    // it.
    struct Envio
    {
        QStringList falhas;
        int total = 0;
        int entregues = 0;
        int naoProcessados = 0;
        QString erroArquivo;
    };
    const QStringList enderecos = m_cdsEmails->Enderecos();
    const QString assunto = edAssunto->text();
    const QString html = MensagemHtml();
    const QString anexo = feArquivo->text();
    auto envio = std::make_shared<Envio>();
    m_trabalho->Iniciar(
        QStringLiteral("Entregando emails ao programa de email..."),
        [=] {
            db::ClientDataSet cdsEnvio;
            // TOleOutLook reads its messages from a dataset, so the worker builds one in memory.
            // There is one row per address with the same subject, body and attachment, under the
            // field names assigned below.
            cdsEnvio.createDataSet({campo(QStringLiteral("DESTINO"), db::FieldType::String, 255),
                                    campo(QStringLiteral("ASSUNTO"), db::FieldType::String, 255),
                                    campo(QStringLiteral("MENSAGEM"), db::FieldType::Memo),
                                    campo(QStringLiteral("ANEXO"), db::FieldType::String, 255)});
            for (const QString& endereco : enderecos) {
                cdsEnvio.append();
                cdsEnvio.fieldByName(QStringLiteral("DESTINO")).setAsString(endereco);
                cdsEnvio.fieldByName(QStringLiteral("ASSUNTO")).setAsString(assunto);
                cdsEnvio.fieldByName(QStringLiteral("MENSAGEM")).setAsString(html);
                cdsEnvio.fieldByName(QStringLiteral("ANEXO")).setAsString(anexo);
                cdsEnvio.post();
            }
            TOleOutLook lista;
            lista.DataSet = &cdsEnvio;
            lista.CampoDestinatario = QStringLiteral("DESTINO");
            lista.CampoAssunto = QStringLiteral("ASSUNTO");
            lista.CampoCorpo = QStringLiteral("MENSAGEM");
            lista.CampoAnexo = QStringLiteral("ANEXO");
            // Per-row outcomes go to the worker's log in the same way as the SMTP send.
            lista.Log = [](const QString& linha) { platform::TrabalhoSegundoPlano::Registrar(linha); };
            envio->total = cdsEnvio.recordCount();
            // A missing field in Enviar throws and ends in fim.erro. The counters are copied only
            // after Enviar returns.
            envio->falhas = lista.Enviar();
            envio->entregues = lista.Entregues;
            envio->naoProcessados = lista.NaoProcessados;
            envio->erroArquivo = lista.ErroArquivoErros;
        },
        [this, envio](const platform::TrabalhoSegundoPlano::Fim& fim) {
            if (fim.erro) {
                // An exception from the worker means the run ended without a completed Enviar, so
                // it is reported as a failed send.
                falhaAntesDeEnviar(fim.mensagem());
                return;
            }
            envioTerminou();
            const Envio& e = *envio;
            // The log summary covers the three outcomes.
            registrar(QStringLiteral("Envio concluído: %1 entregue(s) ao programa de email, %2 com falha, %3 não entregue(s).")
                          .arg(e.entregues)
                          .arg(e.falhas.size())
                          .arg(e.naoProcessados));
            // Handed over is not sent: the user sends them from the mail program.
            QString texto = QStringLiteral("%1 email(s) entregue(s) ao programa de email do computador, "
                                           "que faz o envio.")
                                .arg(e.entregues);
            // The cancellation note is added to the same message.
            if (e.naoProcessados > 0)
                texto += QStringLiteral("\nEnvio cancelado: %1 email(s) não entregue(s).").arg(e.naoProcessados);
            // The handed-over count is always shown, even when it is zero.
            Informacao(texto);
            // When the error file could not be written, the failed addresses are listed in the
            // message itself; otherwise the message points to the file.
            if (!e.erroArquivo.isEmpty())
                Erro(QStringLiteral("%1 email(s) não foram entregues ao programa de email (%2).\n%3")
                         .arg(e.falhas.size())
                         .arg(e.falhas.join(QStringLiteral(", ")), e.erroArquivo));
            else if (!e.falhas.isEmpty())
                Alerta(QStringLiteral("%1 email(s) não foram entregues ao programa de email. A lista está em %2")
                           .arg(e.falhas.size())
                           .arg(TOleOutLook::ArquivoErros()));
        });
}
