/*
 * Lets staff file an internal tracker task from the window in use. The constructor captures the
 * screen and builds the form. FormShow then loads the tracker's users, and with a stored key its
 * lists, on a background worker, and btEnviarClick sends the task on that same worker.
 * TarefaInterna holds the state (list ids, attachments, key, the mark of a send in doubt); the
 * widgets only show it, and lerTarefa copies the combos back into it before a send. Closing is
 * first put to ProgressoTrabalho, which may defer it while a job runs, and sends whose answer
 * never came are noted in EnviosIncertos so a later window can adopt their mark.
 */
#include "TfrmRedmineInterno.h"

#include "ClienteRedmine.h"
#include "EnviosIncertos.h"
#include "EscolhaArquivo.h"
#include "ExecucaoSegura.h"
#include "controls/ProgressoTrabalho.h"
#include "platform/TrabalhoSegundoPlano.h"
#include "ImagemTela.h"
#include "TarefaInterna.h"
#include "TfrmLoginRedmine.h"
#include "core/TSistema.h"
#include "framework/TfMdiChild.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <memory>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

namespace {
// Fills the combo with each item's description, with its id as item data, and leaves nothing
// selected so the combo stays blank until selecionar picks an id.
void preencher(QComboBox* cb, const QList<TarefaInterna::Item>& itens)
{
    cb->clear();
    for (const auto& i : itens)
        cb->addItem(i.desc, i.id);
    cb->setCurrentIndex(-1);
}
// An id absent from the list, for example 0, makes findData return -1, which clears the selection
// rather than keeping an old one.
void selecionar(QComboBox* cb, int id)
{
    cb->setCurrentIndex(cb->findData(id));
}
// Reverse of selecionar: a combo with nothing selected reads as 0, so lerTarefa stores 0 for each
// field left blank.
int idDe(const QComboBox* cb)
{
    return cb->currentIndex() < 0 ? 0 : cb->currentData().toInt();
}
} // namespace

TfrmRedmineInterno::TfrmRedmineInterno(QWidget* owner, const QString& classePrincipal,
                                       const QString& caminhoTela)
    : QDialog(owner)
{
    // The task is built on *m_cliente, so the client is made first; declared first, it is also
    // destroyed after the task.
    m_cliente = std::make_unique<ClienteRedmine>(ConfiguracaoTickets::Ler());
    m_tarefa =
        std::make_unique<TarefaInterna>(*m_cliente, caminhoTela, owner ? owner->objectName() : QString());
    // The work area is captured before this dialog has built any widget or been shown.
    ImagemTela::CapturarAreaTrabalho(classePrincipal);
    montarTela();
    // The worker comes after montarTela because its progress display is placed in pnBotoes.
    m_trabalho = new platform::TrabalhoSegundoPlano(this);
    m_progresso = new ProgressoTrabalho(m_trabalho, pnBotoes);
}

// m_trabalho is a QObject child of the dialog, and ~QObject would delete it only after m_tarefa
// and m_cliente are already destroyed; deleting it here reverses that order.
TfrmRedmineInterno::~TfrmRedmineInterno()
{
    // The send works on the task and the client: it stops and its thread ends before they go.
    delete m_trabalho;
}

void TfrmRedmineInterno::closeEvent(QCloseEvent* event)
{
    // The task's creation may be on the wire: its outcome is told first.
    if (m_progresso->AdiarFechamento(this)) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Esc reaches the dialog through reject, not closeEvent, so the same deferral is checked here too.
void TfrmRedmineInterno::reject()
{
    if (m_progresso->AdiarFechamento(this)) return;
    QDialog::reject();
}

// The child window becomes the owner, so the task receives that window's object name, and its
// CaminhoTela becomes the screen path.
void TfrmRedmineInterno::Registrar()
{
    TfMdiChild::RegistrarJanela(QStringLiteral("TfrmRedmineInterno"), [](TfMdiChild* dono) -> QDialog* {
        return new TfrmRedmineInterno(dono, QStringLiteral("TfrmPrincipal"), dono->CaminhoTela());
    });
}

// Labels go in column 0 and fields in columns 1 to 3, with the buttons' panel last; the send
// controls start disabled until the tracker's lists arrive.
void TfrmRedmineInterno::montarTela()
{
    setObjectName(QStringLiteral("frmRedmineInterno"));
    setWindowTitle(QStringLiteral("Enviar Tarefa Redmine"));
    resize(616, 524);
    auto* g = new QGridLayout(this);
    auto combo = [this](const char* nome) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(nome));
        QFont f = c->font();
        f.setBold(true);
        c->setFont(f);
        return c;
    };
    cbProjeto = combo("cbProjeto");
    cbTipo = combo("cbTipo");
    cbSituacao = combo("cbSituacao");
    cbPrioridade = combo("cbPrioridade");
    cbAtribuido = combo("cbAtribuido");
    edTitulo = new QLineEdit(this);
    edTitulo->setObjectName(QStringLiteral("edTitulo"));
    edTitulo->setMaxLength(255);
    mmDescricao = new QPlainTextEdit(this);
    mmDescricao->setObjectName(QStringLiteral("mmDescricao"));
    dbgAnexo = new QTableWidget(0, 2, this);
    dbgAnexo->setObjectName(QStringLiteral("dbgAnexo"));
    dbgAnexo->setHorizontalHeaderLabels({QStringLiteral("Arquivo"), QStringLiteral("Nome Arquivo")});
    dbgAnexo->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgAnexo->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgAnexo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgAnexo->horizontalHeader()->setStretchLastSection(true);
    auto botao = [this](const char* nome, const QString& texto, const QString& dica) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(texto);
        b->setToolTip(dica);
        return b;
    };
    btAddAnexo = botao("btAddAnexo", QStringLiteral("+"), QStringLiteral("Adicionar Arquivo"));
    btExcluirAnexo = botao("btExcluirAnexo", QStringLiteral("-"), QStringLiteral("Remover Arquivo"));
    btAddImgTxt =
        botao("btAddImgTxt", QStringLiteral("img"), QStringLiteral("Adicionar Imagem na Descrição"));
    edCaminhoTela = new QLineEdit(this);
    edCaminhoTela->setObjectName(QStringLiteral("edCaminhoTela"));
    edTicket = new QLineEdit(this);
    edTicket->setObjectName(QStringLiteral("edTicket"));
    // At most nine digits, so any typed ticket number, up to 999999999, fits in a 32-bit int.
    edTicket->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), edTicket));
    cbUsuario = combo("cbUsuario");
    // The user is changed only through btAlterarUsuario's login dialog, never by picking here.
    cbUsuario->setEnabled(false);
    btAlterarUsuario = new QPushButton(QStringLiteral("Alterar Usuário"), this);
    btAlterarUsuario->setObjectName(QStringLiteral("btAlterarUsuario"));
    cbImagemTela = new QCheckBox(QStringLiteral("Adicionar Imagem da Tela na Tarefa"), this);
    cbImagemTela->setObjectName(QStringLiteral("cbImagemTela"));
    cbImagemTela->setChecked(true);
    // The buttons' panel; a send's progress display covers it.
    pnBotoes = new QWidget(this);
    pnBotoes->setObjectName(QStringLiteral("pnBotoes"));
    pnBotoes->setMinimumHeight(40);
    btEnviar = new QPushButton(QStringLiteral("Enviar Tarefa Redmine"), pnBotoes);
    btEnviar->setObjectName(QStringLiteral("btEnviar"));
    btFechar = new QPushButton(QStringLiteral("Fechar"), pnBotoes);
    btFechar->setObjectName(QStringLiteral("btFechar"));
    auto* botoes = new QHBoxLayout(pnBotoes);
    botoes->setContentsMargins(0, 0, 0, 0);
    botoes->addWidget(btEnviar);
    botoes->addWidget(btFechar);
    // Without this, Enter in a field would press the dialog's default button and could start a
    // send.
    for (QPushButton* b : {btAlterarUsuario, btEnviar, btFechar})
        b->setAutoDefault(false);

    int linha = 0;
    // Each call puts a label in column 0 and its widget over columns 1 to 3, then advances linha;
    // the attachment buttons and the user row break that pattern and are placed by hand.
    auto rotulo = [&](const QString& texto, QWidget* w) {
        g->addWidget(new QLabel(texto, this), linha, 0);
        g->addWidget(w, linha++, 1, 1, 3);
    };
    rotulo(QStringLiteral("Projeto"), cbProjeto);
    rotulo(QStringLiteral("Tipo"), cbTipo);
    rotulo(QStringLiteral("Situação"), cbSituacao);
    rotulo(QStringLiteral("Prioridade"), cbPrioridade);
    rotulo(QStringLiteral("Atribuído para"), cbAtribuido);
    rotulo(QStringLiteral("Título"), edTitulo);
    rotulo(QStringLiteral("Descrição"), mmDescricao);
    rotulo(QStringLiteral("Anexo"), dbgAnexo);
    auto* botoesAnexo = new QHBoxLayout;
    for (QToolButton* b : {btAddAnexo, btExcluirAnexo, btAddImgTxt})
        botoesAnexo->addWidget(b);
    g->addLayout(botoesAnexo, linha++, 1);
    rotulo(QStringLiteral("Caminho Tela"), edCaminhoTela);
    rotulo(QStringLiteral("Ticket"), edTicket);
    g->addWidget(new QLabel(QStringLiteral("Usuário"), this), linha, 0);
    g->addWidget(cbUsuario, linha, 1, 1, 2);
    g->addWidget(btAlterarUsuario, linha++, 3);
    g->addWidget(cbImagemTela, linha++, 1, 1, 3);
    g->addWidget(pnBotoes, linha, 2, 1, 2);
    // Nothing can be attached or sent until FormShow has read the lists and the task reports
    // itself ready.
    habilitar(false);

    connect(btAlterarUsuario, &QPushButton::clicked, this, &TfrmRedmineInterno::btAlterarUsuarioClick);
    connect(btAddAnexo, &QToolButton::clicked, this, &TfrmRedmineInterno::btAddAnexoClick);
    connect(btExcluirAnexo, &QToolButton::clicked, this, &TfrmRedmineInterno::btExcluirAnexoClick);
    connect(btAddImgTxt, &QToolButton::clicked, this, &TfrmRedmineInterno::btAddImgTxtClick);
    connect(btEnviar, &QPushButton::clicked, this, &TfrmRedmineInterno::btEnviarClick);
    connect(btFechar, &QPushButton::clicked, this, &QDialog::close);
}

// The attachment buttons, the screen-image box and Enviar follow pronta. Project, type, status and
// ticket stay on show but disabled in every case, while priority, assignee, title and description
// are left untouched.
void TfrmRedmineInterno::habilitar(bool pronta)
{
    for (QWidget* w :
         std::initializer_list<QWidget*>{btAddAnexo, btExcluirAnexo, btAddImgTxt, cbImagemTela, btEnviar})
        w->setEnabled(pronta);
    for (QWidget* w : std::initializer_list<QWidget*>{cbProjeto, cbTipo, cbSituacao, edTicket})
        w->setEnabled(false);
}

void TfrmRedmineInterno::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // FormShow is queued only on the first show; later shows reload nothing.
    if (m_mostrada) return;
    m_mostrada = true;
    // The zero-delay timer starts the load after the show event returns, when the window is
    // already on screen.
    QTimer::singleShot(0, this, &TfrmRedmineInterno::FormShow);
}

// preencher clears each selection, so mostrarTarefa must follow to select the task's ids again.
void TfrmRedmineInterno::mostrarListas()
{
    preencher(cbProjeto, m_tarefa->Projetos());
    preencher(cbTipo, m_tarefa->Tipos());
    preencher(cbSituacao, m_tarefa->Situacoes());
    preencher(cbPrioridade, m_tarefa->Prioridades());
    preencher(cbAtribuido, m_tarefa->Atribuiveis());
    preencher(cbUsuario, m_tarefa->Usuarios());
}

void TfrmRedmineInterno::mostrarTarefa()
{
    selecionar(cbProjeto, m_tarefa->idProjeto);
    selecionar(cbTipo, m_tarefa->idTipo);
    selecionar(cbSituacao, m_tarefa->idSituacao);
    selecionar(cbPrioridade, m_tarefa->idPrioridade);
    selecionar(cbAtribuido, m_tarefa->idAtribuido);
    selecionar(cbUsuario, m_tarefa->IdUsuario());
    mostrarAnexos();
    habilitar(m_tarefa->Pronta());
    if (cbAtribuido->isEnabled()) cbAtribuido->setFocus();
}

void TfrmRedmineInterno::FormShow()
{
    edCaminhoTela->setText(m_tarefa->CaminhoTela());
    // A load already running is not started a second time.
    if (m_trabalho->EmAndamento()) return;
    // The tracker's users, and its lists when a key is stored, are read on the worker.
    btAlterarUsuario->setEnabled(false);
    // The worker body gets a raw pointer to the task only, never this or a widget; the
    // destructor's delete of m_trabalho keeps the task alive until that body ends.
    TarefaInterna* tarefa = m_tarefa.get();
    const bool comChave = !m_tarefa->Chave().isEmpty();
    // Set only when the body reaches its end, so the end callback can tell a finished load from
    // one stopped by Cancelar; it is shared because the body and the callback each hold a copy.
    auto lidas = std::make_shared<bool>(false);
    m_trabalho->Iniciar(
        QStringLiteral("Carregando os usuários do tracker..."),
        [tarefa, comChave, lidas] {
            tarefa->CarregarUsuariosApi();
            if (comChave) {
                // A Cancelar given while the users were loading stops the body here, before the
                // lists are requested.
                platform::TrabalhoSegundoPlano::PararSeCancelado();
                platform::TrabalhoSegundoPlano::Informar(QStringLiteral("Carregando as listas do tracker..."));
                tarefa->CarregarListas();
            }
            *lidas = true;
        },
        [this, comChave, lidas](const platform::TrabalhoSegundoPlano::Fim& fim) {
            // The user closed the window meanwhile: it closes now, asking nothing more.
            if (m_progresso->FechamentoAdiado()) return;
            // On error Alterar Usuário comes back so another key can be tried; the send controls
            // stay off.
            if (fim.erro) {
                btAlterarUsuario->setEnabled(true);
                Erro(fim.mensagem());
                return;
            }
            // Cancelar after the last answer changes nothing: everything was read.
            if (!*lidas) {
                // Lists read only in part would offer a task that cannot be sent.
                Alerta(QStringLiteral("Carregamento cancelado: as listas do tracker não foram lidas e a tarefa não "
                                      "pode ser enviada. Feche e abra a janela de novo."));
                return;
            }
            btAlterarUsuario->setEnabled(true);
            // With a stored key the lists were read on the worker, so a fresh task is made and
            // shown.
            if (comChave) {
                m_tarefa->NovaTarefa();
                mostrarListas();
                mostrarTarefa();
                return;
            }
            // Without a key only the users are known, so the login dialog opens at once to obtain
            // a key.
            preencher(cbUsuario, m_tarefa->Usuarios());
            btAlterarUsuarioClick();
        });
}

void TfrmRedmineInterno::btAlterarUsuarioClick()
{
    const QString antes = m_tarefa->Chave();
    TfrmLoginRedmine login(this, *m_tarefa);
    if (login.exec() != QDialog::Accepted) return;
    // The lists are refilled when the key changed or were never filled (an empty project combo, as
    // after a start without a key); otherwise only the selections are refreshed.
    if (m_tarefa->Chave() != antes || cbProjeto->count() == 0) mostrarListas();
    mostrarTarefa();
}

void TfrmRedmineInterno::mostrarAnexos()
{
    const auto& anexos = m_tarefa->Anexos();
    // The grid is rebuilt from scratch each time, so row i always matches attachment i of the
    // task, which the remove and image buttons rely on.
    dbgAnexo->setRowCount(int(anexos.size()));
    for (int i = 0; i < anexos.size(); ++i) {
        dbgAnexo->setItem(i, 0, new QTableWidgetItem(anexos[i].caminhoArquivo));
        dbgAnexo->setItem(i, 1, new QTableWidgetItem(anexos[i].nomeArq));
    }
}

void TfrmRedmineInterno::btAddAnexoClick()
{
    const QString caminho = EscolhaArquivo::Escolher(this, QStringLiteral("Adicionar Arquivo"));
    // An empty path means the chooser was cancelled; when AdicionarAnexo refuses the file, the
    // grid is left as it was.
    if (!caminho.isEmpty() && m_tarefa->AdicionarAnexo(caminho)) mostrarAnexos();
}

void TfrmRedmineInterno::btExcluirAnexoClick()
{
    const int linha = dbgAnexo->currentRow();
    // currentRow is -1 when no row is selected, and the confirmation defaults to No.
    if (linha < 0) return;
    if (!Confirmacao(QStringLiteral("Confirma a Exclusão do Arquivo selecionado?"), MessageBoxes::DefaultNo))
        return;
    m_tarefa->RemoverAnexo(linha);
    mostrarAnexos();
}

void TfrmRedmineInterno::btAddImgTxtClick()
{
    if (m_tarefa->Anexos().isEmpty()) {
        Alerta(QStringLiteral("Não existe arquivos em Anexo."));
        return;
    }
    // With no row selected the first attachment is used: qMax(0, -1) gives 0.
    const int linha = qMax(0, dbgAnexo->currentRow());
    // Appends a Markdown image reference by the attachment's file name, such as ![](tela.png).
    mmDescricao->appendPlainText(QStringLiteral("![](") + m_tarefa->Anexos().value(linha).nomeArq +
                                 QStringLiteral(")"));
}

void TfrmRedmineInterno::lerTarefa()
{
    m_tarefa->idProjeto = idDe(cbProjeto);
    m_tarefa->idTipo = idDe(cbTipo);
    m_tarefa->idSituacao = idDe(cbSituacao);
    m_tarefa->idPrioridade = idDe(cbPrioridade);
    m_tarefa->idAtribuido = idDe(cbAtribuido);
}

void TfrmRedmineInterno::btEnviarClick()
{
    if (m_trabalho->EmAndamento()) return;
    // Title, description and screen path are read here on the GUI thread and passed by value to
    // the worker, which touches no widget.
    lerTarefa();
    const QString caminhoTela = edCaminhoTela->text().trimmed();
    const QString titulo = edTitulo->text();
    const QString descricao = mmDescricao->toPlainText();
    const QString problema = m_tarefa->ProblemaEnvio(titulo, descricao);
    if (!problema.isEmpty()) {
        Alerta(problema);
        return;
    }
    const bool comImagem = cbImagemTela->isChecked();
    // A send of this title from this station whose answer never came (in a window since
    // closed) may have created the task: its mark is looked up before anything is created.
    const QString chaveTitulo = EnviosIncertos::Chave(titulo);
    // When the task already has a send in doubt, it keeps its own mark. Otherwise it adopts a mark
    // left under the same title key by an earlier window, so the send can find the task that
    // earlier send may have created instead of creating another.
    if (!m_tarefa->CriacaoIncerta()) {
        EnviosIncertos::Envio anterior;
        if (EnviosIncertos().Procurar(EnviosIncertos::Tipo::Tarefa, 0, chaveTitulo, &anterior))
            m_tarefa->RetomarMarca(anterior.marca);
    }
    // The worker owns the task's attachments until it ends: nothing here may change them.
    habilitar(false);
    btAlterarUsuario->setEnabled(false);
    // Holds the identifier of the task that was created, empty when none; it is shared between the
    // body and the end callback.
    auto criada = std::make_shared<QString>();
    TarefaInterna* tarefa = m_tarefa.get();
    m_trabalho->Iniciar(
        QStringLiteral("Enviando a tarefa..."),
        [tarefa, criada, caminhoTela, titulo, descricao, comImagem] {
            *criada = tarefa->Transmitir(caminhoTela, titulo, descricao, comImagem);
        },
        [this, criada, titulo, chaveTitulo](const platform::TrabalhoSegundoPlano::Fim& fim) {
            btAlterarUsuario->setEnabled(true);
            // Kept for the next window while the tracker may hold it; gone once settled.
            EnviosIncertos::Anotar({EnviosIncertos::Tipo::Tarefa, 0, chaveTitulo, m_tarefa->Marca(), titulo, {}},
                                   m_tarefa->CriacaoIncerta());
            // Tokens of uploads already made are kept and shown, whatever happened next.
            mostrarAnexos();
            // Also when Cancelar came after the tracker's answer: the task exists.
            if (!criada->isEmpty()) {
                // The new task's identifier goes to the clipboard. The send controls stay disabled
                // from here on, so this window cannot create the same task twice.
                QApplication::clipboard()->setText(*criada);
                Informacao((m_tarefa->Encontrada()
                                ? QStringLiteral("O envio anterior tinha criado a tarefa no tracker (não foi criada outra).\r")
                                : QString()) +
                           *criada + QStringLiteral(" criado com Sucesso."));
                return;
            }
            // Only a send that created nothing enables the controls again, so the user can retry
            // with the same task.
            habilitar(true);
            if (fim.erro)
                Erro(m_tarefa->MensagemErro(fim.mensagem()));
            else if (fim.cancelado)
                Alerta(m_tarefa->MensagemCancelado());
        });
}
