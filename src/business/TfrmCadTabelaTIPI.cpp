/*
 * Builds and drives a two-tab window over the module TdmTabelaTIPI. The first tab lists sections
 * through one ModeloTabelaTIPI, and the second lists the opened section's items through another.
 * Opening a section (by button, by double click or by switching tab) loads its items into the
 * module and shows the second tab. FormShow picks the mode from whether the window has a frame:
 * with one it maintains items and rates, and without one it returns a picked code through
 * CodigoSelecionado. A close asked while the download or the Omie list runs is recorded, the work
 * is cancelled, and the close is replayed when the module or the worker emits Livre.
 */
#include "TfrmCadTabelaTIPI.h"

#include "ModeloTabelaTIPI.h"
#include "ProgressoTabela.h"
#include "TdmTabelaTIPI.h"
#include "PainelNovoNCM.h"
#include "controls/ProgressoTrabalho.h"
#include "controls/TFormConfig.h"
#include "controls/TWQButton.h"
#include "controls/TWQPanelForm.h"
#include "core/TSistema.h"
#include "db/ClientDataSet.h"
#include "framework/TWQTabelaPesquisa.h"
#include "lookup/ClassesJanela.h"
#include "platform/TrabalhoSegundoPlano.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>
#include <functional>
#include <memory>

const QString TfrmCadTabelaTIPI::kCaminhoTela = QStringLiteral("/Cadastros/Tabela TIPI - NCM");

namespace {

// Backs frmCadTabelaTIPI(). Because it is a QPointer, it reads null once the window is destroyed,
// without any code resetting it.
QPointer<TfrmCadTabelaTIPI>& referencia()
{
    static QPointer<TfrmCadTabelaTIPI> janela;
    return janela;
}

// A failing action shows its error and leaves the window as it is.
void protegido(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const std::exception& e) {
        // Only std::exception and its subclasses are caught here, and the message is read as
        // UTF-8.
        Erro(QString::fromUtf8(e.what()));
    }
}

// Builds a read-only grid that selects one whole row at a time, with 17 px rows and no row header.
// Column 0 is fixed at 80 px and column 1 stretches, so the description column absorbs any change
// of width.
QTableView* novaGrade(QWidget* pai, const QString& nome, ModeloTabelaTIPI* modelo)
{
    auto* grade = new QTableView(pai);
    grade->setObjectName(nome);
    grade->setModel(modelo);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setAlternatingRowColors(true);
    QPalette paleta = grade->palette();
    paleta.setColor(QPalette::AlternateBase, QColor(230, 255, 255));
    grade->setPalette(paleta);
    grade->verticalHeader()->hide();
    grade->verticalHeader()->setDefaultSectionSize(17);
    grade->horizontalHeader()->setStretchLastSection(false);
    grade->setColumnWidth(0, 80);
    grade->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    return grade;
}

// Builds a read-only field that cannot take focus and has a yellow base. The items tab uses it to
// show the opened section's code and description.
QLineEdit* campoAmarelo(QWidget* pai, const QString& nome)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    QPalette p = e->palette();
    p.setColor(QPalette::Base, QColor(255, 255, 166));
    e->setPalette(p);
    return e;
}

} // namespace

// Order matters here. Both models must exist before montarTela, because novaGrade binds them to
// the grids. montarTela creates m_trabalho, which the Livre connection below needs. The sections
// are loaded last, and the first section is then made current.
TfrmCadTabelaTIPI::TfrmCadTabelaTIPI(QWidget* owner) : TfMdiChild(owner, kCaminhoTela)
{
    setObjectName(QStringLiteral("frmCadTabelaTIPI"));
    setWindowTitle(QStringLiteral("Tabela TIPI - NCM"));
    m_dm = new TdmTabelaTIPI(this);
    m_modeloSecao = new ModeloTabelaTIPI(
        m_dm->cdsSecao(),
        {{QStringLiteral("CODIGO_TT"), QStringLiteral("Código")}, {QStringLiteral("DESC_TT"), QStringLiteral("Descrição")}},
        this);
    m_modeloItens = new ModeloTabelaTIPI(m_dm->cdsTabTipi(),
                                         {{QStringLiteral("CODIGO_TT"), QStringLiteral("Código")},
                                          {QStringLiteral("DESC_TT"), QStringLiteral("Descrição")},
                                          {QStringLiteral("UN_TRIB_TT"), QStringLiteral("UN Trib.")},
                                          {QStringLiteral("ALIQ_RET_TT"), QStringLiteral("Aliq. RET")}},
                                         this);
    // A rate edited in the grid reaches the module as code and new value. A thrown error is shown,
    // and the grid is left as it is.
    m_modeloItens->AoAlterarAliquota = [this](const QString& codigo, const QString& valor) {
        protegido([&] { m_dm->AlterarAliquota(codigo, valor); });
    };
    montarTela();
    connect(m_dm, &TdmTabelaTIPI::AtualizacaoConcluida, this, [this] { atualizacaoConcluida(); });
    // Both Livre signals lead to fecharSeAdiado, which acts only once neither the module nor the
    // worker is busy.
    connect(m_dm, &TdmTabelaTIPI::Livre, this, &TfrmCadTabelaTIPI::fecharSeAdiado);
    connect(m_trabalho, &platform::TrabalhoSegundoPlano::Livre, this, &TfrmCadTabelaTIPI::fecharSeAdiado);
    referencia() = this;
    m_dm->AbrirSecoes();
    m_codigoSelecionado.clear();
    pgPrinc->setCurrentIndex(0);
    secaoAtualMudou();
}

TfrmCadTabelaTIPI::~TfrmCadTabelaTIPI()
{
    // The Omie list's worker stops first; then the module, which stops a running download,
    // whose handlers use this window's progress display and grids.
    delete m_trabalho;
    m_trabalho = nullptr;
    // The grids are detached before the module goes, because the models were built on the module's
    // datasets.
    dbgSecao->setModel(nullptr);
    dbgTabTipi->setModel(nullptr);
    delete m_dm;
    m_dm = nullptr;
}

TfrmCadTabelaTIPI* TfrmCadTabelaTIPI::frmCadTabelaTIPI()
{
    return referencia();
}

ProgressoTabela* TfrmCadTabelaTIPI::Progresso() const
{
    return m_progresso;
}

// Compilation fails if kTipoTabela and the registry's tpNCM stop matching.
static_assert(TfrmCadTabelaTIPI::kTipoTabela == tpNCM, "the registry's NCM type");

void TfrmCadTabelaTIPI::Registrar()
{
    // Opened this way it is not hosted in the main window, so it shows in its pick mode.
    ClassesJanela::Registrar(QStringLiteral("TfrmCadTabelaTIPI"),
                             [](QWidget* owner) -> QDialog* { return new TfrmCadTabelaTIPI(owner); });
}

// The window is created without a frame, so FormShow puts it in pick mode. The QPointer covers the
// window being destroyed during the modal loop; in that case the result is empty and deleting null
// does nothing. An item picked with Selecionar or a double click returns its code, while Escape or
// Fechar returns an empty string.
QString TfrmCadTabelaTIPI::SelecionarNCM(QWidget* owner)
{
    QPointer<TfrmCadTabelaTIPI> janela = new TfrmCadTabelaTIPI(owner);
    janela->ShowModal();
    const QString codigo = janela ? janela->CodigoSelecionado() : QString();
    delete janela.data();
    return codigo;
}

// Places every widget with absolute geometry on a 760×520 window and wires all the signals. It
// relies on m_dm and both models already existing.
void TfrmCadTabelaTIPI::montarTela()
{
    resize(760, 520);
    pgPrinc = new QTabWidget(this);
    pgPrinc->setObjectName(QStringLiteral("pgPrinc"));
    pgPrinc->setGeometry(0, 24, 760, 446);

    // --- sections ---
    auto* tsSecao = new QWidget;
    tsSecao->setObjectName(QStringLiteral("tsSecao"));
    dbgSecao = novaGrade(tsSecao, QStringLiteral("dbgSecao"), m_modeloSecao);
    dbgSecao->setGeometry(4, 4, 744, 270);
    mmDescSecao = new QPlainTextEdit(tsSecao);
    mmDescSecao->setObjectName(QStringLiteral("mmDescSecao"));
    mmDescSecao->setReadOnly(true);
    mmDescSecao->setGeometry(4, 278, 744, 70);
    auto* pnFiltro = new QFrame(tsSecao);
    pnFiltro->setObjectName(QStringLiteral("pnFiltro"));
    pnFiltro->setFrameShape(QFrame::StyledPanel);
    pnFiltro->setGeometry(4, 352, 744, 60);
    auto* lbFiltro = new QLabel(QStringLiteral("Filtro na descrição"), pnFiltro);
    lbFiltro->setGeometry(8, 6, 200, 17);
    edFiltro = new QLineEdit(pnFiltro);
    edFiltro->setObjectName(QStringLiteral("edFiltro"));
    edFiltro->setGeometry(8, 26, 420, 21);
    auto* lbCod = new QLabel(QStringLiteral("Código"), pnFiltro);
    lbCod->setGeometry(436, 6, 80, 17);
    edCod = new QLineEdit(pnFiltro);
    edCod->setObjectName(QStringLiteral("edCod"));
    edCod->setGeometry(436, 26, 100, 21);
    btAbrir = new TWQButton(QStringLiteral("Abrir tabela"), QStringLiteral("ABRIR"), pnFiltro);
    btAbrir->setObjectName(QStringLiteral("btAbrir"));
    btAbrir->setGeometry(560, 22, 170, 27);
    pgPrinc->addTab(tsSecao, QStringLiteral("Seções"));

    // --- items ---
    auto* tsTabTipi = new QWidget;
    tsTabTipi->setObjectName(QStringLiteral("tsTabTipi"));
    auto* lbSecao = new QLabel(QStringLiteral("Seção"), tsTabTipi);
    lbSecao->setGeometry(4, 6, 60, 17);
    edCodSecao = campoAmarelo(tsTabTipi, QStringLiteral("edCodSecao"));
    edCodSecao->setGeometry(4, 24, 70, 21);
    edDescSecao = campoAmarelo(tsTabTipi, QStringLiteral("edDescSecao"));
    edDescSecao->setGeometry(78, 24, 670, 21);
    auto* lbFiltroTab = new QLabel(QStringLiteral("Filtro na descrição"), tsTabTipi);
    lbFiltroTab->setGeometry(4, 50, 200, 17);
    edFiltroTabTipi = new QLineEdit(tsTabTipi);
    edFiltroTabTipi->setObjectName(QStringLiteral("edFiltroTabTipi"));
    edFiltroTabTipi->setGeometry(4, 68, 744, 21);
    dbgTabTipi = novaGrade(tsTabTipi, QStringLiteral("dbgTabTipi"), m_modeloItens);
    dbgTabTipi->setGeometry(4, 94, 744, 240);
    dbgTabTipi->setColumnWidth(2, 70);
    dbgTabTipi->setColumnWidth(3, 80);
    // The rate column stays hidden until abrirTabela shows it in maintenance mode.
    dbgTabTipi->setColumnHidden(3, true);
    mmDescItem = new QPlainTextEdit(tsTabTipi);
    mmDescItem->setObjectName(QStringLiteral("mmDescItem"));
    mmDescItem->setReadOnly(true);
    mmDescItem->setGeometry(4, 338, 744, 74);
    pgPrinc->addTab(tsTabTipi, QStringLiteral("Tabela TIPI / NCM"));

    // --- buttons ---
    pnButton = new QFrame(this);
    pnButton->setObjectName(QStringLiteral("pnButton"));
    pnButton->setFrameShape(QFrame::StyledPanel);
    pnButton->setGeometry(0, 474, 760, 46);
    // The buttons cannot take focus, so a click leaves the focus in the grid or field that had it.
    auto botao = [this](const QString& nome, const QString& texto, const QString& acao, int x, int largura) {
        auto* b = new TWQButton(texto, acao, pnButton);
        b->setObjectName(nome);
        b->setGeometry(x, 9, largura, 27);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    btAtualizar = botao(QStringLiteral("btAtualizar"), QStringLiteral("Atualizar Tabela NCM"),
                        QStringLiteral("INTERNET_ENVIAR"), 6, 160);
    btGeraArqListaNCM = botao(QStringLiteral("btGeraArqListaNCM"), QStringLiteral("Gera Arquivo Lista NCM"),
                              QStringLiteral("INTERNET_ENVIAR"), 170, 170);
    btInserir = botao(QStringLiteral("btInserir"), QStringLiteral("Inserir"), QStringLiteral("ADD_GRID"), 360, 92);
    btExcluir = botao(QStringLiteral("btExcluir"), QStringLiteral("Excluir"), QStringLiteral("EXCLUIR_GRID"), 456, 92);
    btSelec = botao(QStringLiteral("btSelec"), QStringLiteral("Selecionar"), QStringLiteral("OK"), 552, 100);
    btFechar = botao(QStringLiteral("btFechar"), QStringLiteral("Fechar"), QStringLiteral("FECHAR"), 656, 98);
    // These three stay hidden until FormShow and atualizarBotoesItens decide their visibility from
    // the mode and the current tab.
    btInserir->hide();
    btExcluir->hide();
    btSelec->hide();

    pfNovo_Panel = new PainelNovoNCM(this);
    pfNovo = new TWQPanelForm(this);
    pfNovo->setObjectName(QStringLiteral("pfNovo"));
    pfNovo->setFormWidth(406);
    pfNovo->setFormHeight(108);
    pfNovo->FormConfig()->Caption = QStringLiteral("Novo NCM");
    pfNovo->FormConfig()->BorderIcons = TFormConfig::biSystemMenu;
    pfNovo->FormConfig()->Position = TFormConfig::poOwnerFormCenter;
    pfNovo->FormConfig()->BorderStyle = TFormConfig::bsSingle;
    pfNovo->setPanel(pfNovo_Panel);
    pfNovo->OnShow = [this](QObject*) { pfNovo_Panel->edNCM->setFocus(); };
    // The ProgressoTrabalho sits on the button bar and shows the worker's progress for the Omie
    // list.
    m_trabalho = new platform::TrabalhoSegundoPlano(this);
    m_progressoTrabalho = new ProgressoTrabalho(m_trabalho, pnButton);

    connect(edFiltro, &QLineEdit::textChanged, this, &TfrmCadTabelaTIPI::edFiltroChange);
    // It uses textEdited, so only typing runs the search; setting the text from code does not.
    connect(edCod, &QLineEdit::textEdited, this, &TfrmCadTabelaTIPI::edCodChange);
    connect(edFiltroTabTipi, &QLineEdit::textChanged, this, &TfrmCadTabelaTIPI::edFiltroTabTipiChange);
    connect(btAbrir, &QPushButton::clicked, this, &TfrmCadTabelaTIPI::btAbrirClick);
    connect(pgPrinc, &QTabWidget::currentChanged, this, &TfrmCadTabelaTIPI::pgPrincChange);
    connect(btSelec, &QPushButton::clicked, this, &TfrmCadTabelaTIPI::btSelecClick);
    connect(btInserir, &QPushButton::clicked, this, &TfrmCadTabelaTIPI::btInserirClick);
    connect(btExcluir, &QPushButton::clicked, this, &TfrmCadTabelaTIPI::btExcluirClick);
    connect(btAtualizar, &QPushButton::clicked, this, &TfrmCadTabelaTIPI::btAtualizarClick);
    connect(btGeraArqListaNCM, &QPushButton::clicked, this, &TfrmCadTabelaTIPI::btGeraArqListaNCMClick);
    connect(btFechar, &QPushButton::clicked, this, &TfrmCadTabelaTIPI::btFecharClick);
    connect(pfNovo_Panel->btOK, &QPushButton::clicked, this, &TfrmCadTabelaTIPI::pfNovoOKClick);
    connect(pfNovo_Panel->btFechar, &QPushButton::clicked, pfNovo->Form(), &QWidget::close);
    // A change of current row or a model reset, such as after a filter or a reload, refreshes the
    // description. When no row is current after the change, the first row is made current.
    connect(dbgSecao->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { secaoAtualMudou(); });
    connect(m_modeloSecao, &QAbstractItemModel::modelReset, this, [this] { secaoAtualMudou(); });
    connect(dbgTabTipi->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { itemAtualMudou(); });
    connect(m_modeloItens, &QAbstractItemModel::modelReset, this, [this] { itemAtualMudou(); });
    // A double click picks an item only in pick mode, and only while Selecionar is enabled, which
    // means only on the items tab.
    connect(dbgTabTipi, &QAbstractItemView::doubleClicked, this, [this] {
        if (m_modoSelecao && btSelec->isVisible() && btSelec->isEnabled()) btSelecClick();
    });
    connect(dbgSecao, &QAbstractItemView::doubleClicked, this, &TfrmCadTabelaTIPI::btAbrirClick);
}

void TfrmCadTabelaTIPI::FormShow()
{
    TfMdiChild::FormShow();
    // Hosted in the main window it maintains the table; on its own it picks a code.
    m_modoSelecao = subJanela() == nullptr;
    btSelec->setVisible(m_modoSelecao);
    // Selecionar is usable only on the items tab (index 1).
    btSelec->setEnabled(pgPrinc->currentIndex() == 1);
    btAtualizar->setVisible(!m_modoSelecao);
    atualizarBotoesItens(pgPrinc->currentIndex() == 1);
}

QString TfrmCadTabelaTIPI::secaoAtual() const
{
    // abrirTabela and btAbrirClick treat an empty result as no current section.
    return m_modeloSecao->Valor(dbgSecao->currentIndex().row(), QStringLiteral("CODIGO_TT"));
}

void TfrmCadTabelaTIPI::secaoAtualMudou()
{
    // Setting the index emits currentRowChanged, which runs this method once more with a valid
    // row. The outer call then writes the same text again.
    if (!dbgSecao->currentIndex().isValid() && m_modeloSecao->rowCount() > 0)
        dbgSecao->setCurrentIndex(m_modeloSecao->index(0, 0));
    mmDescSecao->setPlainText(m_modeloSecao->Valor(dbgSecao->currentIndex().row(), QStringLiteral("DESC_COMPLETA_TT")));
}

void TfrmCadTabelaTIPI::itemAtualMudou()
{
    if (!dbgTabTipi->currentIndex().isValid() && m_modeloItens->rowCount() > 0)
        dbgTabTipi->setCurrentIndex(m_modeloItens->index(0, 0));
    const int linha = dbgTabTipi->currentIndex().row();
    // The module acts on the dataset's current record: keep it on the grid's row.
    const int recNo = m_modeloItens->RecNo(linha);
    // Only a positive record number moves the dataset; otherwise its position stays where it was.
    if (recNo > 0) m_dm->cdsTabTipi()->setRecNo(recNo);
    mmDescItem->setPlainText(m_modeloItens->Valor(linha, QStringLiteral("DESC_COMPLETA_TT")));
}

void TfrmCadTabelaTIPI::edFiltroChange()
{
    m_modeloSecao->setFiltro(edFiltro->text());
}

void TfrmCadTabelaTIPI::edFiltroTabTipiChange()
{
    m_modeloItens->setFiltro(edFiltroTabTipi->text());
}

void TfrmCadTabelaTIPI::edCodChange()
{
    // Clearing the filter resets the section model's filter through edFiltro's textChanged, so the
    // search covers every section.
    if (!edFiltro->text().isEmpty()) edFiltro->clear();
    const int linha = m_modeloSecao->LocalizarPrefixo(QStringLiteral("CODIGO_TT"), edCod->text().trimmed());
    // A negative row from LocalizarPrefixo leaves the current section unchanged.
    if (linha >= 0) dbgSecao->setCurrentIndex(m_modeloSecao->index(linha, 0));
}

// With no current section it returns before changing anything. In maintenance mode it also turns
// on rate editing: alternating colours go off, the model enters edit mode, the rate column shows,
// and editing starts on double click or on any key. Nothing here turns that editing off again.
void TfrmCadTabelaTIPI::abrirTabela()
{
    const QString secao = secaoAtual();
    if (secao.isEmpty()) return;
    m_dm->AbrirItens(secao);
    edCodSecao->setText(secao);
    edDescSecao->setText(m_modeloSecao->Valor(dbgSecao->currentIndex().row(), QStringLiteral("DESC_TT")));
    if (!m_modoSelecao) {
        // Maintenance: the grid edits the rates, and only them.
        dbgTabTipi->setAlternatingRowColors(false);
        m_modeloItens->setModoEdicao(true);
        dbgTabTipi->setColumnHidden(3, false);
        dbgTabTipi->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                    QAbstractItemView::AnyKeyPressed);
    }
}

void TfrmCadTabelaTIPI::atualizarBotoesItens(bool paginaItens)
{
    btSelec->setEnabled(paginaItens);
    // Inserir and Excluir appear only on the items tab, only in maintenance mode, and only while
    // no download runs.
    const bool manutencao = paginaItens && !m_modoSelecao && !m_dm->AtualizandoPorDownload();
    btInserir->setVisible(manutencao);
    btExcluir->setVisible(manutencao);
}

void TfrmCadTabelaTIPI::btAbrirClick()
{
    protegido([this] {
        if (secaoAtual().isEmpty()) return;
        // setCurrentIndex(1) emits currentChanged, and pgPrincChange would then load the items a
        // second time. The flag makes it return early.
        m_abrindo = true;
        abrirTabela();
        pgPrinc->setCurrentIndex(1);
        m_abrindo = false;
        atualizarBotoesItens(true);
    });
    // This repeats the reset, because when abrirTabela throws, the reset inside the lambda is
    // skipped.
    m_abrindo = false;
}

void TfrmCadTabelaTIPI::pgPrincChange(int pagina)
{
    if (m_abrindo) return;
    protegido([&] {
        // Any switch to the items tab reloads the current section's items, even when they are
        // already open.
        if (pagina == 1) abrirTabela();
        atualizarBotoesItens(pagina == 1);
    });
}

void TfrmCadTabelaTIPI::btSelecClick()
{
    const int linha = dbgTabTipi->currentIndex().row();
    // With no current item nothing is picked, and the window stays open.
    if (linha < 0) return;
    m_codigoSelecionado = m_modeloItens->Valor(linha, QStringLiteral("CODIGO_TT"));
    // accept() ends the modal loop. SelecionarNCM then reads m_codigoSelecionado.
    accept();
}

void TfrmCadTabelaTIPI::btInserirClick()
{
    pfNovo_Panel->Limpar();
    // The stored code is the section code followed by the typed digits. For example, section "01"
    // and digits "0121" give "010121".
    pfNovo_Panel->edSecao->setText(m_dm->SecaoAberta());
    pfNovo->Exibir();
}

void TfrmCadTabelaTIPI::pfNovoOKClick()
{
    protegido([this] {
        if (m_dm->InserirNCM(m_dm->SecaoAberta() + pfNovo_Panel->edNCM->text(), pfNovo_Panel->edDescNCM->text(),
                             pfNovo_Panel->edUNTrib->text())) {
            // After a successful insert, the grid selects the row that LocalizarPrefixo finds for
            // the code at the dataset's current record. When it finds none, the selection stays as
            // it was.
            pfNovo->Form()->close();
            const int linha = m_modeloItens->LocalizarPrefixo(QStringLiteral("CODIGO_TT"),
                                                              m_dm->cdsTabTipi()->fieldByName(QStringLiteral("CODIGO_TT")).asString());
            if (linha >= 0) dbgTabTipi->setCurrentIndex(m_modeloItens->index(linha, 0));
        }
    });
}

void TfrmCadTabelaTIPI::btExcluirClick()
{
    protegido([this] {
        // The row is read before the delete and reused, clamped to the new last row. For example,
        // deleting the last row of 10 (row 9) leaves 9 rows, and min(9, 8) selects row 8.
        const int linha = dbgTabTipi->currentIndex().row();
        if (m_dm->ExcluirNCM() && m_modeloItens->rowCount() > 0)
            dbgTabTipi->setCurrentIndex(m_modeloItens->index(std::min(linha, m_modeloItens->rowCount() - 1), 0));
    });
}

ProgressoTabela* TfrmCadTabelaTIPI::novoProgresso()
{
    // The previous display is closed before a new one is made. Its cancel action calls
    // CancelarDownload. Because m_progresso is a QPointer, it reads null once a display is
    // destroyed.
    if (m_progresso) m_progresso->Fechar();
    m_progresso = new ProgressoTabela(pnButton, [this] { m_dm->CancelarDownload(); });
    return m_progresso;
}

void TfrmCadTabelaTIPI::btAtualizarClick()
{
    if (m_dm->AtualizandoPorDownload()) return;
    bool iniciado = false;
    protegido([&] {
        // The buttons are disabled before the start. When the start returns normally, they stay
        // disabled until the module emits AtualizacaoConcluida.
        btAtualizar->setEnabled(false);
        btGeraArqListaNCM->setEnabled(false);
        btInserir->hide();
        btExcluir->hide();
        btSelec->hide();
        m_dm->AtualizarPorDownload(novoProgresso());
        iniciado = true;
    });
    // When the start threw, no completion signal follows, so the display is closed and the buttons
    // are restored here.
    if (!iniciado) {
        if (m_progresso) m_progresso->Fechar();
        atualizacaoConcluida();
    }
}

void TfrmCadTabelaTIPI::atualizacaoConcluida()
{
    btAtualizar->setEnabled(true);
    btGeraArqListaNCM->setEnabled(true);
    // After a refresh, Selecionar shows again in pick mode. On the items tab the items are
    // reloaded, so the grid shows the refreshed data.
    btSelec->setVisible(m_modoSelecao);
    if (pgPrinc->currentIndex() == 1) {
        protegido([this] { abrirTabela(); });
        atualizarBotoesItens(true);
    }
}

void TfrmCadTabelaTIPI::btGeraArqListaNCMClick()
{
    // Only one of the two jobs, the Omie list or the download, runs at a time.
    if (m_trabalho->EmAndamento() || m_dm->AtualizandoPorDownload()) return;
    // The service has no page limit: it is asked on the worker, page after page, and the
    // file is written here, whole, only when every page came.
    auto linhas = std::make_shared<QStringList>();
    // The worker's function uses only these copies and the shared list. It does not touch the
    // window or the module.
    const QString servidor = m_dm->ServidorOmie;
    const QString chave = m_dm->AppKey;
    const QString segredo = m_dm->AppSecret;
    btAtualizar->setEnabled(false);
    btGeraArqListaNCM->setEnabled(false);
    m_trabalho->Iniciar(
        QStringLiteral("Baixando Arquivos Tabela TIPI - NCM Via Omie..."),
        [=] {
            *linhas = TdmTabelaTIPI::BaixarListaOmie(servidor, chave, segredo, [](int pagina, int total) {
                // Reports each fetched page against the total, for example "página 3 de 12", with
                // total as the range and the page as the value.
                platform::TrabalhoSegundoPlano::Informar(
                    QStringLiteral("Baixando Arquivos Tabela TIPI - NCM Via Omie... página %1 de %2").arg(pagina).arg(total),
                    total, pagina);
            });
        },
        [this, linhas](const platform::TrabalhoSegundoPlano::Fim& fim) {
            btAtualizar->setEnabled(true);
            btGeraArqListaNCM->setEnabled(true);
            if (fim.erro)
                Erro(fim.mensagem());
            else if (fim.cancelado)
                Alerta(QStringLiteral("Geração da lista cancelada. O arquivo %1 não foi alterado.").arg(TdmTabelaTIPI::kArquivoLista));
            else
                protegido([&] { m_dm->GravarListaOmie(*linhas); });
        });
}

bool TfrmCadTabelaTIPI::ocupada() const
{
    // The Omie list counts until its handler returned; the refresh while its code is on the
    // stack (a download alone runs on its worker and stops with the module).
    return m_trabalho->EmAndamento() || m_dm->Ocupado();
}

bool TfrmCadTabelaTIPI::adiarFechamento()
{
    // It returns false when nothing runs, so the caller closes normally. When it returns true, the
    // caller must abandon this close.
    if (!ocupada()) return false;
    // Freed now, the window, its module and its progress displays would go while their code
    // still runs under this event. The work is asked to stop and the window closes at its end.
    m_fecharAoTerminar = true;
    // Both jobs are asked to stop. Because of the flag, the Livre signal that follows replays the
    // close.
    m_trabalho->Cancelar();
    if (m_dm->AtualizandoPorDownload()) m_dm->CancelarDownload();
    return true;
}

void TfrmCadTabelaTIPI::fecharSeAdiado()
{
    // One job turning free while the other is still busy does nothing here. The other job's Livre
    // signal calls this again.
    if (!m_fecharAoTerminar || ocupada()) return;
    // Queued, so that the code that just ended has left the stack.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Checked again because work may have started, or another queued call may have closed
            // the window, between queueing and running. Clearing the flag first stops a second
            // queued call from closing the window again.
            if (!m_fecharAoTerminar || ocupada()) return;
            m_fecharAoTerminar = false;
            btFecharClick();
        },
        Qt::QueuedConnection);
}

void TfrmCadTabelaTIPI::closeEvent(QCloseEvent* event)
{
    // The frame's close (its button, Ctrl+F4) asks this window first.
    if (adiarFechamento()) {
        event->ignore();
        return;
    }
    TfMdiChild::closeEvent(event);
}

void TfrmCadTabelaTIPI::done(int resultado)
{
    // Escape rejects the dialog, which would hide it and take the frame with it.
    if (adiarFechamento()) return;
    TfMdiChild::done(resultado);
}

void TfrmCadTabelaTIPI::btFecharClick()
{
    // Hosted, the frame closes with it and frees it (a running download stops then).
    if (QMdiSubWindow* frame = subJanela())
        frame->close();
    else
        close();
}
