/*
 * Shows a window's release log. Both constructors build the same screen in montarTela. One fetches
 * the entries itself through CarregarLog on its own HttpClient. The other takes entries already
 * fetched, which is the path CarregarEmSegundoPlano uses after a background fetch. The model
 * m_cdsLog holds the entries, the running program's version, the ordering and the filter. Each
 * change to it is followed by irParaPrimeira or a reselection, and the current row decides the
 * description ExibirDescricao puts in WebBrowser1. A file-level QPointer holds the latest window
 * for frmLogAtuAplic.
 */
#include "TfrmLogAtuAplic.h"

#include "DelegadoLogVersoes.h"
#include "LogAtualizacao.h"
#include "ModeloLogVersoes.h"
#include "controls/ProgressoTrabalho.h"
#include "controls/TWQButton.h"
#include "core/TSistema.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTextBrowser>
#include <QToolButton>
#include <QValidator>

// Passed to the base as the screen path by both constructors.
const QString TfrmLogAtuAplic::kCaminhoTela = QStringLiteral("/Log Alteracoes");

namespace {

// Each new window overwrites this pointer. Being a QPointer, it reads as null once that window is
// destroyed, so frmLogAtuAplic never hands out a dangling pointer.
QPointer<TfrmLogAtuAplic>& referencia()
{
    static QPointer<TfrmLogAtuAplic> janela;
    return janela;
}

// The filter edit turns what is typed to upper case as it is typed.
class ValidadorMaiusculas : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        // Rewrites whatever is typed or pasted to upper case and never rejects anything, so the
        // filter text always reaches the model in upper case.
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

// Fetches synchronously on the calling thread, so the caller waits for the service.
TfrmLogAtuAplic::TfrmLogAtuAplic(QWidget* owner, const QString& programa, const QString& form)
    : TfMdiChild(owner, kCaminhoTela), m_conexao(std::make_unique<HttpClient>())
{
    setObjectName(QStringLiteral("frmLogAtuAplic"));
    setWindowTitle(QStringLiteral("Atualização do Aplicativo - Log de Versões"));
    montarTela();
    // This window has no menu of its own.
    cpbLogSis()->hide();
    referencia() = this;
    try {
        CarregarLog(programa, form);
    } catch (...) {
        // The base set the busy cursor for the showing that will not happen now.
        QApplication::restoreOverrideCursor();
        throw;
    }
}

// No request is made here: the entries come in, and only the running program's version is read.
TfrmLogAtuAplic::TfrmLogAtuAplic(QWidget* owner, const QList<LogAtualizacao::Entrada>& entradas)
    : TfMdiChild(owner, kCaminhoTela), m_conexao(std::make_unique<HttpClient>())
{
    setObjectName(QStringLiteral("frmLogAtuAplic"));
    setWindowTitle(QStringLiteral("Atualização do Aplicativo - Log de Versões"));
    montarTela();
    cpbLogSis()->hide();
    referencia() = this;
    m_cdsLog->setEntradas(entradas);
    m_cdsLog->setVersaoExecutavel(LogAtualizacao::VersaoExecutavel(LogAtualizacao::ArquivoExecutavel()));
    irParaPrimeira();
}

TfrmLogAtuAplic::~TfrmLogAtuAplic() = default;

TfrmLogAtuAplic* TfrmLogAtuAplic::CarregarEmSegundoPlano(QWidget* dono, const QString& programa, const QString& form)
{
    // Read here: settings and the system's state stay on this thread.
    const QString servidor = LogAtualizacao::EnderecoServidor();
    TSistema* sistema = Sistema();
    const QString usuario = sistema->UsuarioLogado();
    const QString empresa = sistema->CodigoEmpresa();
    // The lambda captures by value, so the worker writes through its copy of this shared pointer
    // into the same list that is read below. Capturing a plain list would fill only the lambda's
    // own copy.
    auto entradas = std::make_shared<QList<LogAtualizacao::Entrada>>();

    // The owner keeps painting and "Cancelar" works while the service answers.
    if (!ProgressoTrabalho::ExecutarSobre(dono, QStringLiteral("pnProgressoLog"),
                                          QStringLiteral("Consultando o log de alterações..."), [=] {
                                              // A client of its own on the worker thread: the
                                              // window and its m_conexao do not exist yet.
                                              HttpClient http;
                                              *entradas = LogAtualizacao::Carregar(http, servidor, programa, form,
                                                                                   usuario, empresa);
                                          }))
        return nullptr;
    // Reached only when ExecutarSobre returned true; the window is then built on this thread over
    // the list the worker filled.
    return new TfrmLogAtuAplic(dono, *entradas);
}

void TfrmLogAtuAplic::Registrar()
{
    // The name is the key under which the common menu looks up the factory. For example, an owner
    // named "frmClientes" asks the log for program "QTX" and form "FRMCLIENTES". The service's
    // errors are not caught here and leave through the factory.
    TfMdiChild::RegistrarJanela(QStringLiteral("TfrmLogAtuAplic"), [](TfMdiChild* dono) -> QDialog* {
        return CarregarEmSegundoPlano(dono, QStringLiteral("QTX"), dono->objectName().toUpper());
    });
}

TfrmLogAtuAplic* TfrmLogAtuAplic::frmLogAtuAplic()
{
    return referencia();
}

void TfrmLogAtuAplic::montarTela()
{
    // Every child is placed with absolute geometry inside this fixed size. For example, pnBotoes
    // at y 458 with height 41 ends exactly at 499.
    setFixedSize(886, 499);

    auto* gbLog = new QGroupBox(QStringLiteral("Atualizações * "), this);
    gbLog->setObjectName(QStringLiteral("gbLog"));
    gbLog->setGeometry(8, 7, 329, 360);
    // Parented to the window, which owns it.
    m_cdsLog = new ModeloLogVersoes(this);
    m_cdsLog->setObjectName(QStringLiteral("cdsLog"));
    dbgLog = new QTableView(gbLog);
    dbgLog->setObjectName(QStringLiteral("dbgLog"));
    dbgLog->setGeometry(2, 15, 325, 343);
    dbgLog->setModel(m_cdsLog);
    dbgLog->setItemDelegate(new DelegadoLogVersoes(dbgLog));
    dbgLog->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgLog->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgLog->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgLog->setAlternatingRowColors(true);
    QPalette paleta = dbgLog->palette();
    paleta.setColor(QPalette::AlternateBase, QColor(215, 255, 255));
    dbgLog->setPalette(paleta);
    dbgLog->verticalHeader()->hide();
    // Lowering the minimum section size lets the rows and the header keep the 17-pixel height set
    // next, whatever minimum the style would impose.
    dbgLog->verticalHeader()->setMinimumSectionSize(1);
    dbgLog->verticalHeader()->setDefaultSectionSize(17);
    dbgLog->horizontalHeader()->setMinimumSectionSize(1);
    dbgLog->horizontalHeader()->setFixedHeight(17);
    // Clickable sections are what make the header emit sectionClicked for the ordering below.
    dbgLog->horizontalHeader()->setSectionsClickable(true);
    dbgLog->horizontalHeader()->setStretchLastSection(true);
    // Version and date get fixed widths, and the stretched last column takes what remains.
    dbgLog->setColumnWidth(ModeloLogVersoes::ColVersao, 64);
    dbgLog->setColumnWidth(ModeloLogVersoes::ColData, 88);
    connect(dbgLog->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TfrmLogAtuAplic::dbgLogTitleClick);
    // selectionModel exists only once setModel has run, so this connection must follow it. It
    // fires for code-made changes of the current row too, such as irParaPrimeira and the
    // reselection after ordering.
    connect(dbgLog->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ExibirDescricao(); });

    auto* gbDescricao = new QGroupBox(QStringLiteral("Descrição da Atualização"), this);
    gbDescricao->setObjectName(QStringLiteral("gbDescricao"));
    gbDescricao->setGeometry(344, 7, 534, 360);
    WebBrowser1 = new QTextBrowser(gbDescricao);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setGeometry(2, 15, 530, 343);
    // Links inside a description open outside instead of replacing the description.
    WebBrowser1->setOpenExternalLinks(true);

    auto* gbFiltro = new QGroupBox(QStringLiteral(" Filtrar Resultado "), this);
    gbFiltro->setObjectName(QStringLiteral("gbFiltro"));
    gbFiltro->setGeometry(8, 372, 870, 61);
    auto* lbDescAtu = new QLabel(QStringLiteral("Descrição da Atualização"), gbFiltro);
    lbDescAtu->setObjectName(QStringLiteral("lbDescAtu"));
    lbDescAtu->setGeometry(10, 26, 125, 17);
    edDescAtu = new QLineEdit(gbFiltro);
    edDescAtu->setObjectName(QStringLiteral("edDescAtu"));
    edDescAtu->setGeometry(139, 24, 593, 21);
    edDescAtu->setValidator(new ValidadorMaiusculas(edDescAtu));
    btFiltrar = new TWQButton(QStringLiteral("Filtrar"), QStringLiteral("FILTRO"), gbFiltro);
    btFiltrar->setObjectName(QStringLiteral("btFiltrar"));
    btFiltrar->setGeometry(740, 20, 121, 27);
    connect(btFiltrar, &QPushButton::clicked, this, &TfrmLogAtuAplic::btFiltrarClick);

    auto* lbNota =
        new QLabel(QStringLiteral("* As versões marcadas em vermelho, não estão valendo para esse sistema. "
                                  "Atualize o Sistema clicando em SISTEMA>ATUALIZAR APLICATIVO."),
                   this);
    lbNota->setObjectName(QStringLiteral("lbNota"));
    lbNota->setGeometry(10, 439, 866, 17);
    QPalette vermelho = lbNota->palette();
    vermelho.setColor(QPalette::WindowText, Qt::red);
    lbNota->setPalette(vermelho);

    auto* pnBotoes = new QFrame(this);
    pnBotoes->setObjectName(QStringLiteral("pnBotoes"));
    pnBotoes->setFrameShape(QFrame::StyledPanel);
    pnBotoes->setGeometry(0, 458, 886, 41);
    btFechar = new TWQButton(QStringLiteral("&Fechar"), QStringLiteral("FECHAR"), pnBotoes);
    btFechar->setObjectName(QStringLiteral("btFechar"));
    btFechar->setGeometry(752, 8, 121, 27);
    connect(btFechar, &QPushButton::clicked, this, &TfrmLogAtuAplic::btFecharClick);
}

// Errors from the service pass straight out to the constructor, which rethrows them.
void TfrmLogAtuAplic::CarregarLog(const QString& programa, const QString& form)
{
    TSistema* sistema = Sistema();
    m_cdsLog->setEntradas(LogAtualizacao::Carregar(*m_conexao, LogAtualizacao::EnderecoServidor(), programa,
                                                   form, sistema->UsuarioLogado(), sistema->CodigoEmpresa()));
    // A program file without a version record marks nothing rather than failing.
    m_cdsLog->setVersaoExecutavel(LogAtualizacao::VersaoExecutavel(LogAtualizacao::ArquivoExecutavel()));
    irParaPrimeira();
}

void TfrmLogAtuAplic::irParaPrimeira()
{
    // With no rows nothing is selected. ExibirDescricao is also called directly because setting a
    // row that is already current emits no currentRowChanged, even when a filter or an ordering
    // put another entry there.
    if (m_cdsLog->rowCount() > 0) dbgLog->setCurrentIndex(m_cdsLog->index(0, 0));
    ExibirDescricao();
}

void TfrmLogAtuAplic::ExibirDescricao()
{
    // Cleared first, so with no current row the pane stays empty.
    WebBrowser1->clear();
    const QModelIndex atual = dbgLog->currentIndex();
    if (atual.isValid()) WebBrowser1->setHtml(m_cdsLog->Entrada(atual.row()).descricao + QLatin1Char('\n'));
}

void TfrmLogAtuAplic::dbgLogTitleClick(int coluna)
{
    // The same release stays current in its new place.
    const QModelIndex atual = dbgLog->currentIndex();
    // The same entry is found again after ordering by comparing addresses, which holds as long as
    // OrdenarPor keeps each entry where it is in memory.
    const LogAtualizacao::Entrada* entrada = atual.isValid() ? &m_cdsLog->Entrada(atual.row()) : nullptr;
    m_cdsLog->OrdenarPor(coluna);
    // The clicked column always shows an ascending indicator.
    dbgLog->horizontalHeader()->setSortIndicatorShown(true);
    dbgLog->horizontalHeader()->setSortIndicator(coluna, Qt::AscendingOrder);
    for (int linha = 0; entrada && linha < m_cdsLog->rowCount(); ++linha) {
        if (&m_cdsLog->Entrada(linha) == entrada) {
            dbgLog->setCurrentIndex(m_cdsLog->index(linha, 0));
            return;
        }
    }
    // Falls back to the first row when nothing was current or the entry is no longer listed.
    irParaPrimeira();
}

void TfrmLogAtuAplic::btFiltrarClick()
{
    const QString texto = edDescAtu->text();
    // Text that is blank after trimming, such as "   ", clears the filter. Any other text is
    // passed untrimmed and already in upper case.
    m_cdsLog->setFiltro(texto.trimmed().isEmpty() ? QString() : texto);
    irParaPrimeira();
}

void TfrmLogAtuAplic::btFecharClick()
{
    close();
}
