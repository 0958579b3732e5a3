/*
 * Ticket creation window: it captures the calling window's picture and reads the requester. The
 * operator then fills in the title, description and attachments, and the window sends the new
 * ticket on a background worker. CadastroTicket holds the ticket, the requester and the
 * attachments, and does the tracker work through a ClienteRedmine and a TdmIbAcesso, all owned
 * here. After the first show, FormShow reads the requester locally, looks it up on the tracker on
 * the worker, and asks for any missing data in TfrmDadosSolicitante. Only then does it start a
 * ticket and enable the editing buttons. An unanswered creation is recorded in EnviosIncertos by
 * title, so a later window hands its mark back before sending.
 */
#include "TfrmCadRedmine.h"

#include "CadastroTicket.h"
#include "ClienteRedmine.h"
#include "EnviosIncertos.h"
#include "EscolhaArquivo.h"
#include "ExecucaoSegura.h"
#include "ImagemTela.h"
#include "TfrmDadosSolicitante.h"
#include "core/TSistema.h"
#include "framework/TdmIbAcesso.h"
#include "controls/ProgressoTrabalho.h"
#include "framework/TfMdiChild.h"
#include "platform/TrabalhoSegundoPlano.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

namespace {
// Colour numbers of the suite are blue-green-red.
QColor cor(unsigned bgr)
{
    // The low byte is red and the high byte blue: for example 0x0000FF gives QColor(255, 0, 0).
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}
} // namespace

TfrmCadRedmine::TfrmCadRedmine(QWidget* owner, const QString& codigoEmpresa, const QString& usuario,
                               const QString& /*classePrincipal*/, const QString& caminhoTela)
    : QDialog(owner)
{
    // The picture first, while only the calling window shows.
    ImagemTela::CapturarJanela(owner);
    // The configuration is read once per window; CadastroTicket is given the client and the access
    // object made just before it.
    m_cliente = std::make_unique<ClienteRedmine>(ConfiguracaoTickets::Ler());
    m_acesso = std::make_unique<TdmIbAcesso>();
    m_cadastro = std::make_unique<CadastroTicket>(*m_cliente, *m_acesso, codigoEmpresa, usuario, caminhoTela,
                                                  owner ? owner->objectName() : QString());
    montarTela();
    // The worker comes after montarTela because its progress display goes over pnBotoes, which is
    // built there.
    m_trabalho = new platform::TrabalhoSegundoPlano(this);
    m_progresso = new ProgressoTrabalho(m_trabalho, pnBotoes);
}

TfrmCadRedmine::~TfrmCadRedmine()
{
    // The send works on the ticket and the client: it stops and its thread ends before they go.
    delete m_trabalho;
}

void TfrmCadRedmine::closeEvent(QCloseEvent* event)
{
    // The ticket's creation may be on the wire: its outcome is told first.
    if (m_progresso->AdiarFechamento(this)) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmCadRedmine::reject()
{
    // Escape goes through reject and is held back the same way as the close box.
    if (m_progresso->AdiarFechamento(this)) return;
    QDialog::reject();
}

void TfrmCadRedmine::Registrar()
{
    // The factory reads the company and the logged-in user from the system object each time a
    // window is made, and the screen path from the owner window.
    TfMdiChild::RegistrarJanela(QStringLiteral("TfrmCadRedmine"), [](TfMdiChild* dono) -> QDialog* {
        TSistema* s = Sistema();
        return new TfrmCadRedmine(dono, s->CodigoEmpresa(), s->UsuarioLogado(),
                                  QStringLiteral("TfrmPrincipal"), dono->CaminhoTela());
    });
}

void TfrmCadRedmine::montarTela()
{
    setObjectName(QStringLiteral("frmCadRedmine"));
    setWindowTitle(QStringLiteral("Cadastro de Ticket"));
    // The size is fixed because every widget is placed at absolute coordinates.
    setFixedSize(825, 483);

    auto* gb = new QGroupBox(QStringLiteral(" Solicitante "), this);
    gb->setGeometry(8, 4, 809, 56);
    auto* lbNome = new QLabel(QStringLiteral("Nome "), gb);
    lbNome->setGeometry(8, 22, 40, 20);
    edNomeCompleto = new QLineEdit(gb);
    edNomeCompleto->setObjectName(QStringLiteral("edNomeCompleto"));
    edNomeCompleto->setGeometry(48, 20, 300, 24);
    auto* lbEmail = new QLabel(QStringLiteral("Email "), gb);
    lbEmail->setGeometry(358, 22, 40, 20);
    edEmailUsuario = new QLineEdit(gb);
    edEmailUsuario->setObjectName(QStringLiteral("edEmailUsuario"));
    edEmailUsuario->setGeometry(398, 20, 260, 24);
    // Name and email are only displayed here; they change through Atualizar Cadastro's panel.
    for (QLineEdit* e : {edNomeCompleto, edEmailUsuario}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, cor(14548990));
        e->setPalette(p);
    }
    btAtuCadSolicitante = new QPushButton(QStringLiteral("Atualizar Cadastro"), gb);
    btAtuCadSolicitante->setObjectName(QStringLiteral("btAtuCadSolicitante"));
    btAtuCadSolicitante->setGeometry(668, 18, 132, 28);

    auto* lbTitulo = new QLabel(QStringLiteral("Assunto"), this);
    lbTitulo->setGeometry(8, 66, 200, 18);
    dbTitulo = new QLineEdit(this);
    dbTitulo->setObjectName(QStringLiteral("dbTitulo"));
    dbTitulo->setMaxLength(255);
    dbTitulo->setGeometry(8, 84, 809, 24);
    auto* lbDescricao = new QLabel(QStringLiteral("Descrição"), this);
    lbDescricao->setGeometry(8, 112, 200, 18);
    dbDescricao = new QPlainTextEdit(this);
    dbDescricao->setObjectName(QStringLiteral("dbDescricao"));
    dbDescricao->setGeometry(8, 130, 809, 160);
    auto* lbAnexo = new QLabel(QStringLiteral("Anexo"), this);
    lbAnexo->setGeometry(8, 294, 200, 18);
    dbgAnexo = new QTableWidget(0, 2, this);
    dbgAnexo->setObjectName(QStringLiteral("dbgAnexo"));
    dbgAnexo->setHorizontalHeaderLabels({QStringLiteral("Arquivo"), QStringLiteral("Nome Arquivo")});
    dbgAnexo->setGeometry(8, 312, 770, 110);
    dbgAnexo->setAlternatingRowColors(true);
    QPalette pg = dbgAnexo->palette();
    pg.setColor(QPalette::AlternateBase, cor(16777190));
    dbgAnexo->setPalette(pg);
    dbgAnexo->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgAnexo->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgAnexo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgAnexo->horizontalHeader()->setStretchLastSection(true);
    dbgAnexo->setColumnWidth(0, 450);
    // Tool buttons are 33 pixels square and sit in one column at x 784, each at the given y.
    auto botao = [this](const char* nome, const QString& texto, const QString& dica, int y) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(texto);
        b->setToolTip(dica);
        b->setGeometry(784, y, 33, 33);
        return b;
    };
    btAddAnexo = botao("btAddAnexo", QStringLiteral("+"), QStringLiteral("Adicionar Arquivo"), 312);
    btExcluirAnexo = botao("btExcluirAnexo", QStringLiteral("-"), QStringLiteral("Remover Arquivo"), 350);
    btAddImgTxt =
        botao("btAddImgTxt", QStringLiteral("img"), QStringLiteral("Adicionar Imagem na Descrição"), 388);
    // Hidden, but still wired and switched on and off by habilitar.
    btAddImgTxt->hide();
    cbEnviarImgTela = new QCheckBox(QStringLiteral("Enviar Imagem da Tela"), this);
    cbEnviarImgTela->setObjectName(QStringLiteral("cbEnviarImgTela"));
    cbEnviarImgTela->setGeometry(8, 428, 250, 22);
    // The picture captured at construction is sent unless this box is cleared.
    cbEnviarImgTela->setChecked(true);
    // The buttons' panel; a send's progress display covers the window from here.
    pnBotoes = new QFrame(this);
    pnBotoes->setObjectName(QStringLiteral("pnBotoes"));
    pnBotoes->setGeometry(0, 444, 825, 39);
    btAddTarefaRedmine = new QPushButton(QStringLiteral("Enviar Tarefa Redmine"), pnBotoes);
    btAddTarefaRedmine->setObjectName(QStringLiteral("btAddTarefaRedmine"));
    btAddTarefaRedmine->setGeometry(560, 4, 160, 30);
    bitFechar = new QPushButton(QStringLiteral("Fechar"), pnBotoes);
    bitFechar->setObjectName(QStringLiteral("bitFechar"));
    bitFechar->setGeometry(726, 4, 91, 30);
    for (QPushButton* b : {btAtuCadSolicitante, btAddTarefaRedmine, bitFechar})
        b->setAutoDefault(false);
    // Editing and sending stay off until a ticket has been started.
    habilitar(false);

    connect(btAtuCadSolicitante, &QPushButton::clicked, this, &TfrmCadRedmine::btAtuCadSolicitanteClick);
    connect(btAddAnexo, &QToolButton::clicked, this, &TfrmCadRedmine::btAddAnexoClick);
    connect(btExcluirAnexo, &QToolButton::clicked, this, &TfrmCadRedmine::btExcluirAnexoClick);
    connect(btAddImgTxt, &QToolButton::clicked, this, &TfrmCadRedmine::btAddImgTxtClick);
    connect(btAddTarefaRedmine, &QPushButton::clicked, this, &TfrmCadRedmine::btAddTarefaRedmineClick);
    // Fechar calls close, so it passes through closeEvent and a running send holds it back.
    connect(bitFechar, &QPushButton::clicked, this, &QDialog::close);
}

void TfrmCadRedmine::habilitar(bool pronto)
{
    // Only the attachment buttons and the send button are switched here; Atualizar Cadastro is
    // handled on its own.
    for (QWidget* w :
         std::initializer_list<QWidget*>{btAddAnexo, btExcluirAnexo, btAddImgTxt, btAddTarefaRedmine})
        w->setEnabled(pronto);
}

void TfrmCadRedmine::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // FormShow runs only after the first show, never on later ones.
    if (m_mostrada) return;
    m_mostrada = true;
    // After the window is on screen, so the requester panel opens over it.
    QTimer::singleShot(0, this, &TfrmCadRedmine::FormShow);
}

void TfrmCadRedmine::mostrarSolicitante()
{
    edNomeCompleto->setText(m_cadastro->DadosSolicitante().nomeCompleto);
    edEmailUsuario->setText(m_cadastro->DadosSolicitante().email);
}

void TfrmCadRedmine::iniciarTicketSeCompleto()
{
    // Nothing starts until the requester's data are complete. This is called after the tracker
    // look-up and after the requester panel.
    if (!m_cadastro->SolicitanteCompleto()) return;
    m_cadastro->NovoTicket();
    mostrarAnexos();
    habilitar(true);
}

void TfrmCadRedmine::FormShow()
{
    if (m_trabalho->EmAndamento()) return;
    // A false result from ExecucaoSegura stops here, leaving the editing buttons off.
    if (!ExecucaoSegura::Executar([this] { m_cadastro->LerSolicitante(); })) return;
    mostrarSolicitante();
    // Atualizar Cadastro stays off while the worker looks the requester up; the end handler turns
    // it back on.
    btAtuCadSolicitante->setEnabled(false);
    CadastroTicket* cadastro = m_cadastro.get();
    m_trabalho->Iniciar(
        QStringLiteral("Procurando o solicitante no tracker..."), [cadastro] { cadastro->BuscarSolicitanteTracker(); },
        [this](const platform::TrabalhoSegundoPlano::Fim& fim) {
            btAtuCadSolicitante->setEnabled(true);
            // The user closed the window meanwhile: it closes now, asking nothing more.
            if (m_progresso->FechamentoAdiado()) return;
            if (fim.erro) {
                Erro(fim.mensagem());
                return;
            }
            // Cancelled, the ticket's send looks the requester up again.
            if (!m_cadastro->SolicitanteCompleto()) {
                TfrmDadosSolicitante painel(this, *m_cadastro);
                painel.exec();
                mostrarSolicitante();
            }
            // With the data still incomplete after the panel, no ticket starts; Atualizar Cadastro
            // remains the way to finish them.
            iniciarTicketSeCompleto();
        });
}

void TfrmCadRedmine::btAtuCadSolicitanteClick()
{
    TfrmDadosSolicitante painel(this, *m_cadastro);
    painel.exec();
    mostrarSolicitante();
    // Once a ticket has been sent, editing the requester starts no new ticket in this window.
    if (!m_cadastro->Enviado()) iniciarTicketSeCompleto();
}

void TfrmCadRedmine::mostrarAnexos()
{
    const auto& anexos = m_cadastro->Anexos();
    dbgAnexo->setRowCount(int(anexos.size()));
    for (int i = 0; i < anexos.size(); ++i) {
        dbgAnexo->setItem(i, 0, new QTableWidgetItem(anexos[i].caminhoArquivo));
        dbgAnexo->setItem(i, 1, new QTableWidgetItem(anexos[i].nomeArq));
    }
    // An existing selection is kept; the last row is selected only when none is current.
    if (!anexos.isEmpty() && dbgAnexo->currentRow() < 0) dbgAnexo->selectRow(int(anexos.size()) - 1);
}

void TfrmCadRedmine::btAddAnexoClick()
{
    const QString caminho = EscolhaArquivo::Escolher(this, QStringLiteral("Adicionar Arquivo"));
    if (caminho.isEmpty()) return;
    // When CadastroTicket refuses the file, the table stays as it was; otherwise the new last row
    // is selected.
    if (m_cadastro->AdicionarAnexo(caminho)) {
        mostrarAnexos();
        dbgAnexo->selectRow(dbgAnexo->rowCount() - 1);
    }
}

void TfrmCadRedmine::btExcluirAnexoClick()
{
    const int linha = dbgAnexo->currentRow();
    if (linha < 0) return;
    if (!Confirmacao(QStringLiteral("Confirma a Exclusão do Arquivo selecionado?"), MessageBoxes::DefaultNo))
        return;
    // Removal is by row number, which matches the index in Anexos because mostrarAnexos writes the
    // rows in that order.
    m_cadastro->RemoverAnexo(linha);
    mostrarAnexos();
}

void TfrmCadRedmine::btAddImgTxtClick()
{
    if (m_cadastro->Anexos().isEmpty()) {
        Alerta(QStringLiteral("Não existe arquivos em Anexo."));
        return;
    }
    // With no current row (-1) the first attachment is used; QList::value gives a default entry
    // for an index out of range.
    const int linha = qMax(0, dbgAnexo->currentRow());
    // Appends a Markdown image reference that names the attachment's file.
    dbDescricao->appendPlainText(QStringLiteral("![](") + m_cadastro->Anexos().value(linha).nomeArq +
                                 QStringLiteral(")"));
}

void TfrmCadRedmine::btAddTarefaRedmineClick()
{
    // A click does nothing silently while a send runs, before a ticket is ready, or after one was
    // sent.
    if (m_trabalho->EmAndamento() || !m_cadastro->Pronto() || m_cadastro->Enviado()) return;
    const QString titulo = dbTitulo->text();
    const QString descricao = dbDescricao->toPlainText();
    // ProblemaEnvio returns the text of a problem that blocks the send, or an empty string when
    // there is none.
    const QString problema = m_cadastro->ProblemaEnvio(titulo, descricao);
    if (!problema.isEmpty()) {
        Alerta(problema);
        return;
    }
    const bool comImagem = cbEnviarImgTela->isChecked();
    // A send of this title from this station whose answer never came (in a window since
    // closed) may have created the ticket: its mark is looked up before anything is created.
    const QString chaveTitulo = EnviosIncertos::Chave(titulo);
    // The station's record is read only when this window holds no uncertain creation of its own;
    // id 0 is used because a new ticket has no number yet.
    if (!m_cadastro->CriacaoIncerta()) {
        EnviosIncertos::Envio anterior;
        if (EnviosIncertos().Procurar(EnviosIncertos::Tipo::Ticket, 0, chaveTitulo, &anterior))
            m_cadastro->RetomarMarca(anterior.marca);
    }
    // The worker owns the ticket's attachments until it ends: nothing here may change them.
    habilitar(false);
    // Atualizar Cadastro is turned off with the rest while the worker sends.
    btAtuCadSolicitante->setEnabled(false);
    CadastroTicket* cadastro = m_cadastro.get();
    m_trabalho->Iniciar(
        QStringLiteral("Enviando o ticket..."),
        [cadastro, titulo, descricao, comImagem] { cadastro->Transmitir(titulo, descricao, comImagem); },
        [this, titulo, chaveTitulo](const platform::TrabalhoSegundoPlano::Fim& fim) {
            btAtuCadSolicitante->setEnabled(true);
            // Kept for the next window while the tracker may hold it; gone once settled.
            EnviosIncertos::Anotar({EnviosIncertos::Tipo::Ticket, 0, chaveTitulo, m_cadastro->Marca(), titulo, {}},
                                   m_cadastro->CriacaoIncerta());
            // Tokens of uploads already made are kept and shown, whatever happened next.
            mostrarAnexos();
            // The warning is read on both paths: after a creation it joins the creation message;
            // otherwise it is shown before any error.
            const QString aviso = m_cadastro->AvisoObservador();
            if (m_cadastro->Enviado()) {
                // Also when Cancelar came after the tracker's answer: the ticket exists.
                enviado(aviso);
                return;
            }
            // Not created: editing comes back so that the operator can send again.
            habilitar(true);
            if (!aviso.isEmpty()) Alerta(aviso);
            // CadastroTicket builds both messages from the worker's end.
            if (fim.erro)
                Erro(m_cadastro->MensagemErro(fim.mensagem()));
            else if (fim.cancelado)
                Alerta(m_cadastro->MensagemCancelado());
        });
}

void TfrmCadRedmine::enviado(const QString& aviso)
{
    // One window sends one ticket.
    habilitar(false);
    if (!aviso.isEmpty())
        Alerta(aviso + QStringLiteral("\rO ticket foi criado sem o solicitante como observador."));
    // Last comes the creation message, built by CadastroTicket.
    Informacao(m_cadastro->MensagemCriado());
}
