#include "TfrmLancEstProdCxUnit.h"

#include "CabecalhoBipagens.h"
#include "ContadorPares.h"
#include "DelegateBipagens.h"
#include "EstiloCampoEmCache.h"
#include "GavinetApplication.h"
#include "ListaBipagens.h"
#include "RetentorBipagens.h"
#include "TabelaBipagens.h"
#include "core/MessageBoxes.h"
#include "core/TSistema.h"
#include "db/Connection.h"
#include "db/DatabaseError.h"
#include "platform/PlatformInfo.h"
#include "platform/TonePlayer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// A palette set again repaints the widget, and the window behind a label, even with the
// colour it had: one success after another would pay that at every scan.
void mudarCor(QWidget* w, const QColor& cor)
{
    if (w->palette().color(QPalette::WindowText) == cor)
        return;
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, cor);
    w->setPalette(p);
}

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
    ceTotVol->setStyle(estilo);
    criar();
}

TfrmLancEstProdCxUnit::~TfrmLancEstProdCxUnit()
{
    // The worker ends first (after the code under way), while the file of waiting codes is
    // still here for the answers it sends.
    delete m_posto;
    m_posto = nullptr;
}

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
    // Room for more than a code: a longer label, or two codes run together, must reach the
    // check whole and be refused, not be cut into another box's number.
    edCodBar->setMaxLength(200);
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
    ceTotVol = new ContadorPares(this);
    ceTotVol->setObjectName(QStringLiteral("ceTotVol"));
    ceTotVol->setFont(fonte(QStringLiteral("MS Sans Serif"), 19, true));
    QPalette pv = ceTotVol->palette();
    pv.setColor(QPalette::Base, Qt::yellow);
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
    m_pintura = new AgrupadorPintura(this);
    dbgBipagens = new TabelaBipagens(this);
    dbgBipagens->setObjectName(QStringLiteral("dbgBipagens"));
    dbgBipagens->setHorizontalHeader(new CabecalhoBipagens(dbgBipagens));
    dbgBipagens->setModel(m_bipagens);
    dbgBipagens->setItemDelegate(new DelegateBipagens(dbgBipagens));
    dbgBipagens->setWordWrap(false);
    // The delegate draws the grid with each cell (see DelegateBipagens).
    dbgBipagens->setShowGrid(false);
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

    lbSaude = new QLabel(this);
    lbSaude->setObjectName(QStringLiteral("lbSaude"));
    lbSaude->setFont(fonte(QStringLiteral("MS Sans Serif"), 13, true));
    lbSaude->setTextFormat(Qt::PlainText);
    // However long the server's error, the line never widens the window: it is cut to the
    // window's width, and its tooltip holds the whole text.
    lbSaude->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lbSaude->setMinimumWidth(1);
    raiz->addWidget(lbSaude);

    edCodBar->setFocus();
}

void TfrmLancEstProdCxUnit::criar()
{
    m_lancamento = new LancamentoCaixaUnitaria(m_sentido, this);
    // Over a server a read could wait as long as the link hangs, and the client has no read
    // timeout: the posting worker reads the settings on its own attachment, and the window
    // opens at once and takes codes meanwhile. A local file has no link to hang.
    if (!db::Connection::isRemoteLocation(Sistema()->connPrincipal()->param(QStringLiteral("Database")))) {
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
        m_configurada = true;
    }
    m_totalPares = 0;
    atualizarTotal();
    iniciarPosto();
}

void TfrmLancEstProdCxUnit::iniciarPosto()
{
    const QStringList parametrosConexao = Sistema()->connPrincipal()->params();
    // What a previous run left waiting is taken over before this run numbers its own codes.
    m_diario = std::make_unique<DiarioBipagens>(
        DiarioBipagens::caminhoPara(platform::PlatformInfo::settingsDir(), m_sentido == SentidoLancamento::Saida));
    m_deixadas = m_diario->retomar();
    m_proximoSeq = static_cast<quint64>(m_deixadas.size()) + 1;

    criarPosto(parametrosConexao);

    // The line counts the seconds without an answer; it changes only when its text does.
    m_relogioSaude = new QTimer(this);
    m_relogioSaude->setInterval(500);
    connect(m_relogioSaude, &QTimer::timeout, this, [this] { atualizarSaude(); });
    m_relogioSaude->start();
    // A quick answer brings its box itself; a slow one has its box shown once found, looked
    // for at the end of each frame while codes wait.
    m_espiaCaixa = new QTimer(this);
    m_espiaCaixa->setSingleShot(true);
    m_espiaCaixa->setInterval(AgrupadorPintura::kQuadroMs);
    connect(m_espiaCaixa, &QTimer::timeout, this, &TfrmLancEstProdCxUnit::espiarCaixa);
    atualizarSaude();
}

void TfrmLancEstProdCxUnit::UsarBanco(const QStringList& parametrosConexao)
{
    delete m_posto;
    m_posto = nullptr;
    m_pendentes.clear();
    m_saude = SaudeConexao();
    criarPosto(parametrosConexao);
    atualizarSaude();
}

void TfrmLancEstProdCxUnit::criarPosto(const QStringList& parametrosConexao)
{
    db::Connection destino;
    destino.setParams(parametrosConexao);
    m_saude.banco = SaudeConexao::descreverBanco(destino.param(QStringLiteral("Database")));
    m_posto = new PostoLancamento(m_sentido, parametrosConexao,
                                  m_configurada ? std::optional(m_lancamento->marcas()) : std::nullopt, this);
    connect(m_posto, &PostoLancamento::configuracaoLida, this, &TfrmLancEstProdCxUnit::configuracaoLida);
    connect(m_posto, &PostoLancamento::configuracaoFalhou, this, &TfrmLancEstProdCxUnit::configuracaoFalhou);
    connect(m_posto, &PostoLancamento::caixaLocalizada, this, [this](quint64 seq, const CaixaUnitaria& caixa) {
        aoResponder([this, seq, caixa] { mostrarCaixaDe(seq, caixa); });
    });
    connect(m_posto, &PostoLancamento::respondida, this,
            [this](quint64 seq, const ResultadoBipagem& r) { aoResponder([this, seq, r] { respondida(seq, r); }); });
    connect(m_posto, &PostoLancamento::falhou, this,
            [this](quint64 seq, const QString& erro) { aoResponder([this, seq, erro] { falhou(seq, erro); }); });
    connect(m_posto, &PostoLancamento::naoConfirmada, this, [this](quint64 seq, const QString& erro) {
        aoResponder([this, seq, erro] { naoConfirmada(seq, erro); });
    });
    connect(m_posto, &PostoLancamento::confirmada, this,
            [this](quint64 seq, bool lancada) { aoResponder([this, seq, lancada] { confirmada(seq, lancada); }); });
    connect(m_posto, &PostoLancamento::estadoMudou, this, &TfrmLancEstProdCxUnit::estadoMudou);
    connect(m_posto, &PostoLancamento::tempoResposta, this, [this](qint64 ms) { m_saude.ultimoTempoMs = ms; });
}

std::optional<PostoLancamento::Parametros> TfrmLancEstProdCxUnit::parametros() const
{
    if (!m_configurada)
        return std::nullopt;
    PostoLancamento::Parametros p;
    p.filial = m_lancamento->Filial;
    p.prodEstoqueMov = m_lancamento->ProdEstoqueMov;
    p.tipoMovimento = m_lancamento->TipoMovimento;
    p.permitirNegativo = m_lancamento->PermitirNegativo;
    p.esperaBloqueio = m_lancamento->EsperaBloqueio;
    return p;
}

void TfrmLancEstProdCxUnit::configuracaoLida(const PostoLancamento::Configuracao& c)
{
    m_lancamento->Filial = c.parametros.filial;
    m_lancamento->ProdEstoqueMov = c.parametros.prodEstoqueMov;
    m_lancamento->TipoMovimento = c.parametros.tipoMovimento;
    m_lancamento->PermitirNegativo = c.parametros.permitirNegativo;
    m_lancamento->AlertaSonoro = c.alertaSonoro;
    m_lancamento->UsarMarcas(c.marcas);
    m_configurada = true;
}

void TfrmLancEstProdCxUnit::configuracaoFalhou(const QString& erro)
{
    // The same two boxes as when a local file's parameters fail, with the server's answer.
    // The window is open by now and the scanner may be at work: its Enter must not close the
    // boxes unread, and what it types meanwhile is kept with the codes waiting.
    QStringList retidas;
    {
        RetentorBipagens retentor;
        Sistema()->MensagemErro(QStringLiteral("Erro ao abrir a tabela PARAM") + QLatin1Char('\r') +
                                QStringLiteral("Verifique a Conexão com o Banco de Dados.") + QLatin1Char('\r') + erro);
        Sistema()->MensagemErro(QStringLiteral("Ocorreu um erro ao carregar os parâmetros."));
        retidas = retentor.codigos();
    }
    m_criacaoFalhou = true;
    guardarPendentes();
    for (const QString& codigo : retidas) {
        try {
            m_diario->registrar(m_proximoSeq++, codigo);
        } catch (const std::exception& e) {
            Sistema()->MensagemErro(QString::fromUtf8(e.what()));
        }
    }
    // Closed without the question about codes waiting: none of them can be posted here.
    TfMdiChild::reject();
}

void TfrmLancEstProdCxUnit::showEvent(QShowEvent* event)
{
    TfMdiChild::showEvent(event);
    if (!m_deixadas.isEmpty())
        QTimer::singleShot(0, this, &TfrmLancEstProdCxUnit::oferecerPendentes);
}

void TfrmLancEstProdCxUnit::oferecerPendentes()
{
    if (m_deixadas.isEmpty() || !m_posto)
        return;
    const QList<DiarioBipagens::Pendente> deixadas = m_deixadas;
    m_deixadas.clear();
    QStringList codigos;
    for (const DiarioBipagens::Pendente& p : deixadas)
        codigos << p.codigo;
    const QString texto =
        QStringLiteral("O programa foi encerrado com %1 código(s) bipado(s) aguardando lançamento:\n\n%2\n\n"
                       "Lançar agora, na ordem em que foram bipados? (Não: descartar)")
            .arg(deixadas.size())
            .arg(codigos.join(QLatin1Char('\n')));
    if (MessageBoxes::current().question(QStringLiteral("Confirmação"), texto)) {
        for (const DiarioBipagens::Pendente& p : deixadas) {
            m_bipagens->AdicionarPendente(p.seq, p.codigo);
            m_pendentes.push_back(p);
            m_posto->enfileirar(p.seq, p.codigo, parametros());
        }
    } else {
        for (const DiarioBipagens::Pendente& p : deixadas)
            m_diario->concluir(p.seq);
    }
    atualizarSaude();
}

void TfrmLancEstProdCxUnit::reject()
{
    const int n = Aguardando();
    if (n > 0 && m_posto) {
        const QString texto =
            QStringLiteral("%1 código(s) ainda aguardam lançamento. Se a janela for fechada, os que não começaram "
                           "ficam guardados e são oferecidos na próxima abertura desta janela.\n\nFechar a janela?")
                .arg(n);
        if (!MessageBoxes::current().question(QStringLiteral("Confirmação"), texto, MessageBoxes::DefaultNo))
            return;
        guardarPendentes();
    }
    TfMdiChild::reject();
}

void TfrmLancEstProdCxUnit::guardarPendentes()
{
    if (!m_posto)
        return;
    // The one under way goes on; the rest stay in the file, offered at the next opening.
    for (quint64 seq : m_posto->descartarPendentes()) {
        for (const DiarioBipagens::Pendente& p : m_pendentes)
            if (p.seq == seq)
                m_deixadas.append(p);
        m_bipagens->Descartar(seq, QStringLiteral("Não lançado; guardado para a próxima abertura"));
        tirarDaFila(seq);
    }
    atualizarSaude();
}

void TfrmLancEstProdCxUnit::tirarDaFila(quint64 seq)
{
    m_pendentes.erase(std::remove_if(m_pendentes.begin(), m_pendentes.end(),
                                     [seq](const DiarioBipagens::Pendente& p) { return p.seq == seq; }),
                      m_pendentes.end());
}

bool TfrmLancEstProdCxUnit::FormKeyPress(QKeyEvent* event)
{
    // A scanner types a code in a few milliseconds, key by key: the field is painted once a
    // frame while its keys come, not once a key.
    if (!event->text().isEmpty())
        m_pintura->reter();
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        LancarBipagem();
        return true;
    }
    return false;
}

void TfrmLancEstProdCxUnit::LancarBipagem()
{
    const QString texto = edCodBar->text();
    const bool cheia = m_posto && Aguardando() >= kLimiteFila;
    if (m_posto && !cheia)
        enfileirar(m_proximoSeq++, texto);
    // Cleared at once: the scanner's next code goes into an empty field.
    edCodBar->clear();
    edCodBar->setFocus();
    if (cheia) {
        const QString msg = QStringLiteral("Fila cheia: %1 códigos aguardam o servidor. Este código não foi aceito; "
                                           "bipe novamente quando a fila andar.")
                                .arg(Aguardando());
        m_bipagens->AdicionarErro(texto, std::nullopt, msg);
        MostrarErro(msg);
    }
}

void TfrmLancEstProdCxUnit::enfileirar(quint64 seq, const QString& texto)
{
    try {
        m_diario->registrar(seq, texto);
    } catch (const std::exception& e) {
        // The code is still posted; only its safety copy is missing, and the line says why.
        m_saude.erro = QString::fromUtf8(e.what());
    }
    // The worker starts on the code while the window does its own part (the grey row, the
    // field, the line): its answer is taken by the event loop, after all of it.
    m_posto->enfileirar(seq, texto, parametros());
    m_pendentes.push_back({seq, texto});
    m_pintura->reter();
    // Not restarted when running: a steady stream of scans looks once a frame, not once a scan.
    if (!m_espiaCaixa->isActive())
        m_espiaCaixa->start();
    m_bipagens->AdicionarPendente(seq, texto);
    atualizarSaude(false);
}

bool TfrmLancEstProdCxUnit::AguardarFila(int limiteMs)
{
    QElapsedTimer relogio;
    relogio.start();
    // The loop sleeps until something happens; this wakes it to look at the time. (With a
    // time limit, processEvents never sleeps: it would spin a processor that the worker and
    // the server need.)
    QTimer vigia;
    vigia.start(20);
    const auto ocupada = [this] { return !m_pendentes.empty() || !m_respostasRetidas.empty(); };
    do {
        while (ocupada() && relogio.elapsed() < limiteMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // What an answer queued for later (codes kept while an error box was up) joins the
        // queue here.
        QCoreApplication::processEvents();
    } while (ocupada() && relogio.elapsed() < limiteMs);
    return !ocupada();
}

void TfrmLancEstProdCxUnit::aoResponder(std::function<void()> f)
{
    if (m_caixaErroAberta) {
        m_respostasRetidas.push_back(std::move(f));
        return;
    }
    f();
}

void TfrmLancEstProdCxUnit::concluir(quint64 seq)
{
    tirarDaFila(seq);
    if (m_diario)
        m_diario->concluir(seq);
    if (m_marcadaSemResposta == seq)
        m_marcadaSemResposta = 0;
    atualizarSaude(false);
}

void TfrmLancEstProdCxUnit::mostrarCaixaDe(quint64 seq, const CaixaUnitaria& caixa)
{
    m_caixaMostrada = seq;
    m_bipagens->MostrarCaixa(seq, caixa);
    mostrarCaixa(caixa);
}

void TfrmLancEstProdCxUnit::espiarCaixa()
{
    if (m_pendentes.empty() || !m_posto)
        return;
    // Answers held behind an error box are not looked past.
    if (!m_caixaErroAberta) {
        const std::optional<PostoLancamento::Localizada> l = m_posto->ultimaLocalizada();
        if (l && l->seq != m_caixaMostrada &&
            std::any_of(m_pendentes.cbegin(), m_pendentes.cend(),
                        [&l](const DiarioBipagens::Pendente& p) { return p.seq == l->seq; })) {
            // Painted with its row's answer if that comes within the frame.
            m_pintura->reter();
            mostrarCaixaDe(l->seq, l->caixa);
        }
    }
    m_espiaCaixa->start();
}

void TfrmLancEstProdCxUnit::respondida(quint64 seq, const ResultadoBipagem& r)
{
    // In a run of codes the next answer is a moment away: the answers are painted together
    // once a frame, and the last one at once. The melody paints its message itself, first.
    if (m_pendentes.size() > 1 && !comMelodia())
        m_pintura->reter();
    else
        m_pintura->soltar();
    // The answer brings its box; a quick one had it shown nowhere yet.
    if (r.caixa && seq != m_caixaMostrada)
        mostrarCaixa(*r.caixa);
    m_bipagens->Responder(seq, r);
    concluir(seq);
    switch (r.tipo) {
    case ResultadoBipagem::Tipo::NaoLocalizado:
        limparCaixa();
        MostrarErro(r.mensagem);
        break;
    case ResultadoBipagem::Tipo::CodigoInvalido:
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

void TfrmLancEstProdCxUnit::falhou(quint64 seq, const QString& erro)
{
    // A failed posting must not look like the previous scan's result: the label turns red
    // with the error and the error melody plays, then the error box says it again.
    m_pintura->soltar();
    m_bipagens->ResponderErro(seq, erro);
    concluir(seq);
    MostrarErro(erro);
    QStringList retidas;
    QString restante;
    m_caixaErroAberta = true;
    {
        RetentorBipagens retentor;
        MessageBoxes::current().error(QStringLiteral("Erro"), erro);
        retidas = retentor.codigos();
        restante = retentor.restante();
    }
    m_caixaErroAberta = false;
    // Answers that came while the box was up, in their order.
    while (!m_respostasRetidas.empty() && !m_caixaErroAberta) {
        std::function<void()> f = std::move(m_respostasRetidas.front());
        m_respostasRetidas.pop_front();
        f();
    }
    // What the scanner typed meanwhile is queued now, in order; a code still being typed
    // goes on in the field.
    if (!retidas.isEmpty() || !restante.isEmpty())
        QMetaObject::invokeMethod(
            this, [this, retidas, restante] { LancarRetidas(retidas, restante); }, Qt::QueuedConnection);
}

void TfrmLancEstProdCxUnit::naoConfirmada(quint64 seq, const QString& erro)
{
    // Kept in the file until the server says what became of it.
    m_pintura->soltar();
    tirarDaFila(seq);
    m_bipagens->MarcarNaoConfirmada(seq, QString());
    m_marcadaSemResposta = 0;
    mostrarMensagem(QStringLiteral("Não confirmado: a conexão caiu durante a gravação. Verificando..."),
                    SaudeConexao::cor(SaudeConexao::Nivel::Ambar));
    m_saude.erro = erro;
    atualizarSaude();
}

void TfrmLancEstProdCxUnit::confirmada(quint64 seq, bool lancada)
{
    m_pintura->soltar();
    m_bipagens->Confirmar(seq, lancada);
    if (m_diario)
        m_diario->concluir(seq);
    if (lancada) {
        MostrarSucesso(ListaBipagens::kConfirmadoAposReconexao);
        ++m_totalPares;
        atualizarTotal();
    } else {
        MostrarErro(ListaBipagens::kNaoLancadoBipeNovamente);
    }
    atualizarSaude();
}

void TfrmLancEstProdCxUnit::estadoMudou(PostoLancamento::Estado estado, int tentativa, const QString& erro)
{
    const bool estavaConectado = m_saude.conectado;
    m_saude.conectado = estado == PostoLancamento::Estado::Conectado;
    m_saude.tentativa = tentativa;
    if (!erro.isEmpty())
        m_saude.erro = erro;
    if (m_saude.conectado) {
        m_avisouQueda = false;
        m_saude.erro.clear();
    } else if (!m_avisouQueda && (estavaConectado || tentativa == 1)) {
        // Said once, however many codes wait: they go in order when the server answers.
        m_avisouQueda = true;
        MostrarErro(QStringLiteral("Sem conexão com o servidor. Os códigos aguardam."));
    }
    atualizarSaude();
}

void TfrmLancEstProdCxUnit::atualizarSaude(bool pintarJa)
{
    if (!m_posto || !lbSaude)
        return;
    m_saude.aguardando = Aguardando();
    m_saude.esperaAtualMs = m_pendentes.empty() ? -1 : m_posto->esperaAtualMs();
    // No answer for a long time: the code under way is shown as not confirmed until it comes.
    if (m_saude.esperaAtualMs >= kSemRespostaLinhaMs && !m_pendentes.empty() &&
        m_marcadaSemResposta != m_pendentes.front().seq) {
        m_marcadaSemResposta = m_pendentes.front().seq;
        m_bipagens->MarcarNaoConfirmada(m_marcadaSemResposta, QStringLiteral("sem resposta do servidor"));
    }
    const QColor cor = SaudeConexao::cor(m_saude.nivel());
    // A scan's own change of the numbers waits for the half-second clock, which writes the
    // line and its hint; a change of colour is shown at once.
    if (!pintarJa && lbSaude->palette().color(QPalette::WindowText) == cor) return;
    const QString texto = m_saude.texto();
    if (lbSaude->toolTip() != texto) lbSaude->setToolTip(texto);
    const QString cortado = lbSaude->fontMetrics().elidedText(texto, Qt::ElideRight, std::max(lbSaude->width(), 200));
    if (lbSaude->text() != cortado) lbSaude->setText(cortado);
    mudarCor(lbSaude, cor);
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
    // A run of boxes gives the same message again: the label and its tip are left alone.
    if (lbMens->text() != texto) {
        lbMens->setText(texto);
        lbMens->setToolTip(texto.toUpper());
    }
    mudarCor(lbMens, cor);
    lbMens->setVisible(true);
    // The melody blocks the event loop: the message is painted before it. Without it the
    // next pass of the loop paints the label with the rest of the window, once.
    if (comMelodia())
        lbMens->repaint();
}

void TfrmLancEstProdCxUnit::MostrarErro(const QString& texto)
{
    mostrarMensagem(texto, Qt::red);
    if (comMelodia()) {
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
    if (comMelodia()) {
        platform::TonePlayer& som = platform::TonePlayer::current();
        som.beep(2450, 120);
        som.beep(2800, 140);
    }
}
