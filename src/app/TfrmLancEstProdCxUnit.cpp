#include "TfrmLancEstProdCxUnit.h"

#include "DelegateBipagens.h"
#include "EstiloCampoEmCache.h"
#include "GavinetApplication.h"
#include "ListaBipagens.h"
#include "RetentorBipagens.h"
#include "TabelaBipagens.h"
#include "core/MessageBoxes.h"
#include "core/TSistema.h"
#include "db/DatabaseError.h"
#include "platform/TonePlayer.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kAmareloClaro(255, 255, 147);

QFont fonte(const QString& familia, int pixels, bool negrito)
{
    QFont f(familia);
    f.setPixelSize(pixels);
    f.setBold(negrito);
    return f;
}

QLineEdit* campoSomenteLeitura(QWidget* pai, const char* nome, const QColor& fundo)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus); // not reachable with Tab
    QPalette p = e->palette();
    p.setColor(QPalette::Base, fundo);
    e->setPalette(p);
    return e;
}

} // namespace

TfrmLancEstProdCxUnit::TfrmLancEstProdCxUnit(QWidget* owner, const QString& caminhoTela)
    : TfrmLancEstProdCxUnit(owner, caminhoTela, SentidoLancamento::Saida)
{
}

TfrmLancEstProdCxUnit::TfrmLancEstProdCxUnit(QWidget* owner, const QString& caminhoTela, SentidoLancamento sentido)
    : TfMdiChild(owner, caminhoTela), m_sentido(sentido)
{
    setObjectName(sentido == SentidoLancamento::Saida ? QStringLiteral("frmLancEstProdCxUnit")
                                                      : QStringLiteral("frmLancEstProdCxUnitEnt"));
    montarTela();
    // The fields repainted at every scan draw their frames from a cached picture.
    auto* estilo = new EstiloCampoEmCache;
    estilo->setParent(this);
    for (QLineEdit* campo : findChildren<QLineEdit*>())
        campo->setStyle(estilo);
    criar();
}

TfrmLancEstProdCxUnit::~TfrmLancEstProdCxUnit() = default;

void TfrmLancEstProdCxUnit::montarTela()
{
    const bool saida = m_sentido == SentidoLancamento::Saida;
    setWindowTitle(saida ? QStringLiteral("Lançamento de Saída do Estoque na Pronta Entrega pela Caixa Unitária")
                         : QStringLiteral("Lançamento de Entrada do Estoque na Pronta Entrega pela Caixa Unitária"));
    // The design's 815 x 361 above, the list of scans below.
    resize(815, 620);
    setFont(fonte(QStringLiteral("MS Sans Serif"), 16, true));

    auto* raiz = new QVBoxLayout(this);

    auto* topo = new QHBoxLayout;
    auto* lbCodBar = new QLabel(QStringLiteral("Código de Barras"), this);
    edCodBar = new QLineEdit(this);
    edCodBar->setObjectName(QStringLiteral("edCodBar"));
    edCodBar->setMaxLength(20);
    lbCodBar->setBuddy(edCodBar);
    lbTitulo = new QLabel(saida ? QStringLiteral("SAÍDA") : QStringLiteral("ENTRADA"), this);
    lbTitulo->setObjectName(QStringLiteral("lbTitulo"));
    lbTitulo->setFont(fonte(QStringLiteral("Arial Black"), 32, true));
    QPalette pt = lbTitulo->palette();
    pt.setColor(QPalette::WindowText, saida ? Qt::red : QColor(0, 128, 0));
    lbTitulo->setPalette(pt);
    topo->addWidget(lbCodBar);
    topo->addWidget(edCodBar, 1);
    topo->addStretch();
    topo->addWidget(lbTitulo);
    // The menu button stands in the top right corner, over the layout: keep the caption
    // clear of it.
    topo->addSpacing(cpbLogSis()->width() + 2);
    raiz->addLayout(topo);

    auto* meio = new QGridLayout;
    edProd = campoSomenteLeitura(this, "edProd", kAmareloClaro);
    edPadron = campoSomenteLeitura(this, "edPadron", kAmareloClaro);
    edMarca = campoSomenteLeitura(this, "edMarca", kAmareloClaro);
    edTam = campoSomenteLeitura(this, "edTam", kAmareloClaro);
    const std::pair<const char*, QLineEdit*> linhas[] = {
        {"Produto", edProd}, {"Padronização", edPadron}, {"Marca", edMarca}, {"Tamanho", edTam}};
    int linha = 0;
    for (const auto& [rotulo, campo] : linhas) {
        meio->addWidget(new QLabel(QString::fromUtf8(rotulo), this), linha, 0);
        meio->addWidget(campo, linha, 1);
        ++linha;
    }
    raiz->addLayout(meio);

    auto* baixo = new QHBoxLayout;
    baixo->addWidget(new QLabel(QStringLiteral("Total de Pares"), this));
    ceTotVol = campoSomenteLeitura(this, "ceTotVol", Qt::yellow);
    ceTotVol->setAlignment(Qt::AlignCenter);
    ceTotVol->setFont(fonte(QStringLiteral("MS Sans Serif"), 19, true));
    QPalette pv = ceTotVol->palette();
    pv.setColor(QPalette::Text, Qt::blue);
    ceTotVol->setPalette(pv);
    baixo->addWidget(ceTotVol);
    baixo->addStretch();
    raiz->addLayout(baixo);

    lbMens = new QLabel(this);
    lbMens->setObjectName(QStringLiteral("lbMens"));
    lbMens->setFont(fonte(QStringLiteral("Times New Roman"), 40, true));
    lbMens->setAlignment(Qt::AlignCenter);
    lbMens->setWordWrap(true);
    // Two lines, the longest message's height, kept while the label is hidden: the list
    // below does not move when the first message appears or a longer one follows.
    lbMens->setMinimumHeight(2 * QFontMetrics(lbMens->font()).lineSpacing() + 6);
    QSizePolicy pm = lbMens->sizePolicy();
    pm.setRetainSizeWhenHidden(true);
    pm.setVerticalPolicy(QSizePolicy::Fixed);
    lbMens->setSizePolicy(pm);
    lbMens->setVisible(false);
    raiz->addWidget(lbMens);

    m_bipagens = new ListaBipagens(this);
    dbgBipagens = new TabelaBipagens(this);
    dbgBipagens->setObjectName(QStringLiteral("dbgBipagens"));
    dbgBipagens->setModel(m_bipagens);
    dbgBipagens->setItemDelegate(new DelegateBipagens(dbgBipagens));
    dbgBipagens->setWordWrap(false);
    // Only to look at: the scanner's next code always goes into edCodBar.
    dbgBipagens->setFocusPolicy(Qt::NoFocus);
    dbgBipagens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgBipagens->setSelectionMode(QAbstractItemView::NoSelection);
    dbgBipagens->setFont(fonte(QStringLiteral("MS Sans Serif"), 13, false));
    dbgBipagens->verticalHeader()->setVisible(false);
    // Fixed sizes: measuring the contents again at every scan would cost the scan its time.
    dbgBipagens->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    dbgBipagens->verticalHeader()->setDefaultSectionSize(QFontMetrics(dbgBipagens->font()).height() + 6);
    QHeaderView* colunas = dbgBipagens->horizontalHeader();
    colunas->setFont(dbgBipagens->font());
    colunas->setSectionResizeMode(QHeaderView::Interactive);
    colunas->setStretchLastSection(true);
    colunas->setHighlightSections(false);
    // Widths from the font, once: the time and a 13-digit code whole, the descriptions in
    // part (the fields above show them whole), the rest of the width to the answer.
    const QFontMetrics fm(dbgBipagens->font());
    const int folga = 3 * fm.averageCharWidth();
    const std::pair<int, int> larguras[] = {
        {ListaBipagens::Hora, fm.horizontalAdvance(QStringLiteral("00:00:00")) + folga},
        {ListaBipagens::Codigo, fm.horizontalAdvance(QStringLiteral("0000000000000")) + folga},
        {ListaBipagens::Produto, 18 * fm.averageCharWidth()},
        {ListaBipagens::Padronizacao, 13 * fm.averageCharWidth()},
        {ListaBipagens::Marca, 11 * fm.averageCharWidth()},
        {ListaBipagens::Tamanho, fm.horizontalAdvance(QStringLiteral("Tamanho")) + folga}};
    for (const auto& [coluna, largura] : larguras)
        colunas->resizeSection(coluna, largura);
    raiz->addWidget(dbgBipagens, 1);

    edCodBar->setFocus();
}

void TfrmLancEstProdCxUnit::criar()
{
    m_lancamento = new LancamentoCaixaUnitaria(m_sentido, this);
    try {
        m_lancamento->CarregarParametros();
    } catch (const db::DatabaseError&) {
        // The parameter store already showed its own box.
        Sistema()->MensagemErro(QStringLiteral("Ocorreu um erro ao carregar os parâmetros."));
        m_criacaoFalhou = true;
        QApplication::restoreOverrideCursor();
        close();
        return;
    }
    m_lancamento->Preparar();
    m_lancamento->aoLocalizarCaixa = [this](const CaixaUnitaria& caixa) {
        m_caixaDaBipagem = caixa;
        mostrarCaixa(caixa);
    };
    m_totalPares = 0;
    atualizarTotal();
}

bool TfrmLancEstProdCxUnit::FormKeyPress(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        LancarBipagem();
        return true;
    }
    return false;
}

void TfrmLancEstProdCxUnit::LancarBipagem()
{
    const QString texto = edCodBar->text();
    // Cleared at once: the scanner's next code goes into an empty field.
    edCodBar->clear();
    edCodBar->setFocus();
    ResultadoBipagem r;
    m_caixaDaBipagem.reset();
    try {
        r = m_lancamento->LancarBipagem(texto);
    } catch (...) {
        // A failed posting must not look like the previous scan's result: the label turns
        // red with the error and the error melody plays, then the error box says it again.
        const QString erro = GavinetApplication::TextoExcecao();
        m_bipagens->AdicionarErro(texto, m_caixaDaBipagem, erro);
        MostrarErro(erro);
        QStringList retidas;
        QString restante;
        {
            RetentorBipagens retentor;
            MessageBoxes::current().error(QStringLiteral("Erro"), erro);
            retidas = retentor.codigos();
            restante = retentor.restante();
        }
        // What the scanner typed meanwhile is posted now, in order; a code still being typed
        // goes on in the field.
        if (!retidas.isEmpty() || !restante.isEmpty())
            QMetaObject::invokeMethod(
                this, [this, retidas, restante] { LancarRetidas(retidas, restante); }, Qt::QueuedConnection);
        return;
    }
    m_bipagens->Adicionar(texto, r);
    switch (r.tipo) {
    case ResultadoBipagem::Tipo::CodigoInvalido:
        MostrarErro(r.mensagem);
        break;
    case ResultadoBipagem::Tipo::NaoLocalizado:
        limparCaixa();
        MostrarErro(r.mensagem);
        break;
    case ResultadoBipagem::Tipo::Recusado:
    case ResultadoBipagem::Tipo::Bloqueado:
    case ResultadoBipagem::Tipo::NaoLancado:
        MostrarErro(r.mensagem);
        break;
    case ResultadoBipagem::Tipo::Lancado:
        MostrarSucesso(r.mensagem);
        ++m_totalPares;
        atualizarTotal();
        break;
    }
}

void TfrmLancEstProdCxUnit::LancarRetidas(const QStringList& codigos, const QString& restante)
{
    for (const QString& codigo : codigos) {
        edCodBar->setText(codigo);
        LancarBipagem();
    }
    edCodBar->setText(edCodBar->text() + restante);
}

namespace {

// A line edit repaints on every setText, even with the text it has; boxes of one product
// come one after the other, and the repaint would cost each scan its time.
void mudarTexto(QLineEdit* campo, const QString& texto)
{
    if (campo->text() != texto)
        campo->setText(texto);
}

} // namespace

void TfrmLancEstProdCxUnit::mostrarCaixa(const CaixaUnitaria& caixa)
{
    mudarTexto(edProd, caixa.produto + QStringLiteral(" - ") + caixa.descricaoProduto);
    mudarTexto(edPadron, caixa.padronizacao + QStringLiteral(" - ") + caixa.descricaoPadronizacao);
    mudarTexto(edMarca, caixa.marca);
    mudarTexto(edTam, caixa.tamanho);
}

void TfrmLancEstProdCxUnit::limparCaixa()
{
    edProd->clear();
    edPadron->clear();
    edMarca->clear();
    edTam->clear();
}

void TfrmLancEstProdCxUnit::atualizarTotal()
{
    // "###,##0": thousands grouped, no decimals.
    ceTotVol->setText(QLocale().toString(m_totalPares));
}

void TfrmLancEstProdCxUnit::mostrarMensagem(const QString& texto, const QColor& cor)
{
    lbMens->setText(texto);
    QPalette p = lbMens->palette();
    p.setColor(QPalette::WindowText, cor);
    lbMens->setPalette(p);
    lbMens->setToolTip(texto.toUpper());
    lbMens->setVisible(true);
    // The melody blocks the event loop: the message is painted before it. Without it the
    // next pass of the loop paints the label with the rest of the window, once.
    if (m_lancamento && m_lancamento->AlertaSonoro)
        lbMens->repaint();
}

void TfrmLancEstProdCxUnit::MostrarErro(const QString& texto)
{
    mostrarMensagem(texto, Qt::red);
    if (m_lancamento && m_lancamento->AlertaSonoro) {
        platform::TonePlayer& som = platform::TonePlayer::current();
        som.beep(1800, 100);
        som.beep(1450, 100);
        som.beep(1800, 100);
        som.beep(1450, 250);
    }
}

void TfrmLancEstProdCxUnit::MostrarSucesso(const QString& texto)
{
    mostrarMensagem(texto, QColor(0, 128, 0));
    if (m_lancamento && m_lancamento->AlertaSonoro) {
        platform::TonePlayer& som = platform::TonePlayer::current();
        som.beep(2450, 120);
        som.beep(2800, 140);
    }
}
