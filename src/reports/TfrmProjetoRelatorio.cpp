/*
 * Report designer for m_definicao, which is started from the runner's definition. Pages, bands and
 * objects appear as a tree, with a property panel beside it, and datasets and variables appear as
 * editable tables. Each property widget is built by numero, linha or marca with a getter that
 * finds the field in the current selection. Edits write straight into the definition and set the
 * modified flag, while mostrarPropriedades reloads the widgets under m_carregando so that loading
 * is not taken as an edit. Structural changes rebuild the tree and reselect by name. Visualizar
 * hands the definition to the runner for a preview, and reject asks before unsaved changes are
 * lost.
 */
#include "TfrmProjetoRelatorio.h"

#include "ErroRelatorio.h"
#include "TdmFastReport.h"
#include "TfrmPreviewRelatorio.h"

#include "core/TSistema.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <tuple>

using namespace relatorio;

namespace {

// Tries base1, base2 and so on, and returns the first name not taken. With "Page1" and "Page2"
// taken it gives "Page3"; with only "Page2" taken it gives "Page1".
QString nomeLivre(const QString& base, const std::function<bool(const QString&)>& existe)
{
    int n = 1;
    while (existe(base + QString::number(n)))
        ++n;
    return base + QString::number(n);
}

} // namespace

TfrmProjetoRelatorio::PerguntaFechar& TfrmProjetoRelatorio::perguntarAoFechar()
{
    // Static and returned by reference so that it can be replaced. Escape presses the RejectRole
    // "Voltar" button, and anything but Salvar or Descartar counts as Voltar.
    static PerguntaFechar p = [](QWidget* pai) {
        QMessageBox caixa(QMessageBox::Question, QStringLiteral("Confirmação"), QStringLiteral("O relatório foi alterado. Deseja salvar as alterações?"),
                          QMessageBox::NoButton, pai);
        QAbstractButton* salvar = caixa.addButton(QStringLiteral("Salvar"), QMessageBox::AcceptRole);
        QAbstractButton* descartar = caixa.addButton(QStringLiteral("Descartar"), QMessageBox::DestructiveRole);
        caixa.addButton(QStringLiteral("Voltar"), QMessageBox::RejectRole);
        caixa.exec();
        if (caixa.clickedButton() == salvar)
            return AoFechar::Salvar;
        if (caixa.clickedButton() == descartar)
            return AoFechar::Descartar;
        return AoFechar::Voltar;
    };
    return p;
}

TfrmProjetoRelatorio::EscolhaImagem& TfrmProjetoRelatorio::escolherImagem()
{
    // Gives an empty name when the user cancels the file dialog.
    static EscolhaImagem e = [](QWidget* pai) {
        return QFileDialog::getOpenFileName(pai, QStringLiteral("Imagem"), QString(), QStringLiteral("Imagens (*.png *.jpg *.jpeg *.bmp)"));
    };
    return e;
}

TfrmProjetoRelatorio::TfrmProjetoRelatorio(TdmFastReport& runner, QWidget* parent)
    : QDialog(parent), m_runner(runner), m_definicao(runner.frxReport().definicao())
{
    setObjectName(QStringLiteral("frmProjetoRelatorio"));
    setWindowTitle(QStringLiteral("Projeto do relatório - %1").arg(m_definicao.nome));
    // An order changed from the preview is saved with the report.
    connect(&m_runner, &TdmFastReport::reordenado, this, [this] { alterado(); });
    resize(1000, 680);
    if (m_definicao.paginas.isEmpty()) {
        // A new report starts as the designer's defaults: A4 portrait, 10 mm margins.
        PaginaRelatorio p;
        p.nome = QStringLiteral("Page1");
        m_definicao.paginas.append(p);
    }
    auto* layout = new QVBoxLayout(this);
    auto* barra = new QHBoxLayout;
    const auto botao = [&](const char* nome, const QString& texto, auto&& acao) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nome));
        // Without autoDefault, pressing Enter in a property field does not click a toolbar button
        // of the dialog.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, acao);
        barra->addWidget(b);
        return b;
    };
    const auto menuBotao = [&](const char* nome, const QString& texto) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(nome));
        b->setText(texto);
        b->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(b);
        b->setMenu(menu);
        barra->addWidget(b);
        return menu;
    };
    botao("btNovaPagina", QStringLiteral("Nova página"), [this] { NovaPagina(); });
    QMenu* bandas = menuBotao("btNovaBanda", QStringLiteral("Nova banda"));
    // One menu action per band type. The type is captured by value, so each action creates its own
    // type.
    for (TipoBanda t : {TipoBanda::TituloRelatorio, TipoBanda::CabecalhoPagina, TipoBanda::CabecalhoGrupo, TipoBanda::DadosMestre,
                        TipoBanda::DadosDetalhe, TipoBanda::DadosSubDetalhe, TipoBanda::RodapeGrupo, TipoBanda::Sumario, TipoBanda::RodapePagina})
        connect(bandas->addAction(nomeTipoBanda(t)), &QAction::triggered, this, [this, t] { NovaBanda(t); });
    QMenu* objetos = menuBotao("btNovoObjeto", QStringLiteral("Novo objeto"));
    for (TipoObjeto t : {TipoObjeto::Texto, TipoObjeto::Imagem, TipoObjeto::Linha, TipoObjeto::Moldura, TipoObjeto::CodigoBarras, TipoObjeto::Subrelatorio})
        connect(objetos->addAction(nomeTipoObjeto(t)), &QAction::triggered, this, [this, t] { NovoObjeto(t); });
    botao("btNovoTexto", QStringLiteral("Novo texto"), [this] { NovoTexto(); });
    botao("btExcluir", QStringLiteral("Excluir"), [this] { Excluir(); });
    botao("btVisualizar", QStringLiteral("Visualizar"), [this] { Visualizar(); });
    botao("btSalvar", QStringLiteral("Salvar"), [this] { Salvar(); });
    barra->addStretch();
    botao("btFechar", QStringLiteral("Fechar"), [this] { reject(); });
    layout->addLayout(barra);

    auto* corpo = new QHBoxLayout;
    m_arvore = new QTreeWidget(this);
    m_arvore->setObjectName(QStringLiteral("tvEstrutura"));
    m_arvore->setHeaderLabels({QStringLiteral("Objeto"), QStringLiteral("Tipo")});
    corpo->addWidget(m_arvore, 1);
    auto* abas = new QTabWidget(this);
    abas->setObjectName(QStringLiteral("tabPropriedades"));
    corpo->addWidget(abas, 1);
    layout->addLayout(corpo, 1);

    // --- properties of the selection ---
    auto* rolagem = new QScrollArea(abas);
    rolagem->setWidgetResizable(true);
    auto* painel = new QWidget(rolagem);
    auto* vl = new QVBoxLayout(painel);
    auto* gObjeto = new QGroupBox(QStringLiteral("Objeto"), painel);
    gObjeto->setObjectName(QStringLiteral("gbObjeto"));
    auto* gBanda = new QGroupBox(QStringLiteral("Banda"), painel);
    gBanda->setObjectName(QStringLiteral("gbBanda"));
    auto* gPagina = new QGroupBox(QStringLiteral("Página"), painel);
    gPagina->setObjectName(QStringLiteral("gbPagina"));
    vl->addWidget(gObjeto);
    vl->addWidget(gBanda);
    vl->addWidget(gPagina);
    vl->addStretch();
    rolagem->setWidget(painel);
    abas->addTab(rolagem, QStringLiteral("Propriedades"));

    // obj, fonte, bnd and pag take a member pointer and return a getter. Each getter gives the
    // address of that field in the current selection, or null. bnd gives null while an object is
    // selected, and pag gives null while a band or an object is selected, so each group edits only
    // the tree's own level.
    const auto obj = [](auto membro) {
        return [membro](TfrmProjetoRelatorio& f) -> std::remove_reference_t<decltype(std::declval<ObjetoRelatorio>().*membro)>* {
            ObjetoRelatorio* o = f.objetoAtual();
            return o ? &(o->*membro) : nullptr;
        };
    };
    const auto fonte = [](auto membro) {
        return [membro](TfrmProjetoRelatorio& f) -> std::remove_reference_t<decltype(std::declval<FonteTexto>().*membro)>* {
            ObjetoRelatorio* o = f.objetoAtual();
            return o ? &(o->fonte.*membro) : nullptr;
        };
    };
    const auto bnd = [](auto membro) {
        return [membro](TfrmProjetoRelatorio& f) -> std::remove_reference_t<decltype(std::declval<BandaRelatorio>().*membro)>* {
            BandaRelatorio* b = f.objetoAtual() ? nullptr : f.bandaAtual();
            return b ? &(b->*membro) : nullptr;
        };
    };
    const auto pag = [](auto membro) {
        return [membro](TfrmProjetoRelatorio& f) -> std::remove_reference_t<decltype(std::declval<PaginaRelatorio>().*membro)>* {
            PaginaRelatorio* p = f.bandaAtual() ? nullptr : f.paginaAtual();
            return p ? &(p->*membro) : nullptr;
        };
    };

    auto* fo = new QFormLayout(gObjeto);
    // numero, linha and marca append their reload entries to *m_grupo, so it must point at the
    // right list before each group is built. It is reset to null at the end.
    m_grupo = &m_camposObjeto;
    m_edTexto = linha("edTexto", obj(&ObjetoRelatorio::texto));
    fo->addRow(QStringLiteral("Texto"), m_edTexto);
    fo->addRow(QStringLiteral("Formato"), linha("edFormato", obj(&ObjetoRelatorio::formato)));
    fo->addRow(QStringLiteral("X (mm)"), numero("sbX", obj(&ObjetoRelatorio::x)));
    fo->addRow(QStringLiteral("Y (mm)"), numero("sbY", obj(&ObjetoRelatorio::y)));
    fo->addRow(QStringLiteral("Largura (mm)"), numero("sbLargura", obj(&ObjetoRelatorio::largura)));
    fo->addRow(QStringLiteral("Altura (mm)"), numero("sbAltura", obj(&ObjetoRelatorio::altura)));
    fo->addRow(QStringLiteral("Fonte"), linha("edFonte", fonte(&FonteTexto::nome)));
    // The font size has a minimum of 1. Page width and height below have a minimum of 20.
    fo->addRow(QStringLiteral("Tamanho (pt)"), numero("sbFonte", fonte(&FonteTexto::tamanho), 1));
    fo->addRow(QString(), marca("cbNegrito", QStringLiteral("Negrito"), fonte(&FonteTexto::negrito)));
    fo->addRow(QString(), marca("cbItalico", QStringLiteral("Itálico"), fonte(&FonteTexto::italico)));
    m_cbAlinhamento = new QComboBox(gObjeto);
    m_cbAlinhamento->setObjectName(QStringLiteral("cbAlinhamento"));
    m_cbAlinhamento->addItems({QStringLiteral("Esquerda"), QStringLiteral("Centro"), QStringLiteral("Direita")});
    connect(m_cbAlinhamento, &QComboBox::currentIndexChanged, this, [this](int i) {
        ObjetoRelatorio* o = objetoAtual();
        if (m_carregando || !o || i < 0)
            return;
        // The combo index is cast straight to Alinhamento, so the item order must match the enum
        // order.
        o->alinhamento = static_cast<Alinhamento>(i);
        alterado();
    });
    m_camposObjeto.append({m_cbAlinhamento, [this] {
                               if (ObjetoRelatorio* o = objetoAtual())
                                   m_cbAlinhamento->setCurrentIndex(static_cast<int>(o->alinhamento));
                           }});
    fo->addRow(QStringLiteral("Alinhamento"), m_cbAlinhamento);
    fo->addRow(QString(), marca("cbMoldura", QStringLiteral("Moldura"), obj(&ObjetoRelatorio::moldura)));
    fo->addRow(QString(), marca("cbQuebraLinha", QStringLiteral("Quebra de linha"), obj(&ObjetoRelatorio::quebraLinha)));
    fo->addRow(QString(), marca("cbEsticar", QStringLiteral("Esticar com o texto"), obj(&ObjetoRelatorio::esticar)));
    fo->addRow(QString(), marca("cbDeslocar", QStringLiteral("Deslocar abaixo de objetos esticados"), obj(&ObjetoRelatorio::deslocar)));
    fo->addRow(QStringLiteral("Imprimir se"), linha("edVisivelObjeto", obj(&ObjetoRelatorio::visivel)));
    fo->addRow(QStringLiteral("Página do subrelatório"), linha("edPaginaSubrelatorio", obj(&ObjetoRelatorio::pagina)));
    fo->addRow(QStringLiteral("Espessura (mm)"), numero("sbEspessura", obj(&ObjetoRelatorio::espessura)));
    auto* btImagem = new QPushButton(QStringLiteral("Carregar imagem..."), gObjeto);
    btImagem->setObjectName(QStringLiteral("btCarregarImagem"));
    btImagem->setAutoDefault(false);
    connect(btImagem, &QPushButton::clicked, this, [this] { CarregarImagem(); });
    // The image button has a no-op reader and is listed only so that it is enabled and hidden with
    // the object group.
    m_camposObjeto.append({btImagem, [] {}});
    fo->addRow(QString(), btImagem);

    auto* fb = new QFormLayout(gBanda);
    m_grupo = &m_camposBanda;
    fb->addRow(QStringLiteral("Altura da banda (mm)"), numero("sbAlturaBanda", bnd(&BandaRelatorio::altura)));
    fb->addRow(QStringLiteral("Dataset"), linha("edDataset", bnd(&BandaRelatorio::dataset)));
    fb->addRow(QStringLiteral("Condição do grupo"), linha("edCondicao", bnd(&BandaRelatorio::condicao)));
    fb->addRow(QStringLiteral("Imprimir se"), linha("edVisivelBanda", bnd(&BandaRelatorio::visivel)));
    fb->addRow(QString(), marca("cbManterJunto", QStringLiteral("Manter junto"), bnd(&BandaRelatorio::manterJunto)));
    fb->addRow(QString(), marca("cbNovaPagina", QStringLiteral("Nova página"), bnd(&BandaRelatorio::novaPagina)));
    fb->addRow(QString(), marca("cbPrimeiraPagina", QStringLiteral("Imprimir na primeira página"), bnd(&BandaRelatorio::primeiraPagina)));
    fb->addRow(QString(), marca("cbUltimaPagina", QStringLiteral("Imprimir na última página"), bnd(&BandaRelatorio::ultimaPagina)));
    fb->addRow(QString(), marca("cbReimprimir", QStringLiteral("Repetir o cabeçalho em nova página"), bnd(&BandaRelatorio::reimprimir)));
    fb->addRow(QString(), marca("cbDividir", QStringLiteral("Dividir entre páginas"), bnd(&BandaRelatorio::dividir)));

    auto* fp = new QFormLayout(gPagina);
    m_grupo = &m_camposPagina;
    fp->addRow(QStringLiteral("Largura (mm)"), numero("sbLarguraPagina", pag(&PaginaRelatorio::largura), 20));
    fp->addRow(QStringLiteral("Altura (mm)"), numero("sbAlturaPagina", pag(&PaginaRelatorio::altura), 20));
    m_cbOrientacao = new QComboBox(gPagina);
    m_cbOrientacao->setObjectName(QStringLiteral("cbOrientacao"));
    m_cbOrientacao->addItems({QStringLiteral("Retrato"), QStringLiteral("Paisagem")});
    // Orientation is not stored; it is derived from width versus height. For a 210x297 page,
    // choosing Paisagem (1) differs from 210>297 (false), so the sides swap to 297x210. Choosing
    // the same orientation again changes nothing.
    connect(m_cbOrientacao, &QComboBox::currentIndexChanged, this, [this](int i) {
        PaginaRelatorio* p = bandaAtual() ? nullptr : paginaAtual();
        if (m_carregando || !p)
            return;
        // Landscape is the same paper turned: width and height change places.
        if ((i == 1) != (p->largura > p->altura)) {
            std::swap(p->largura, p->altura);
            alterado();
            // The width and height spin boxes must show the swapped values.
            mostrarPropriedades();
        }
    });
    m_camposPagina.append({m_cbOrientacao, [this] {
                               // A square page shows Retrato.
                               if (PaginaRelatorio* p = paginaAtual())
                                   m_cbOrientacao->setCurrentIndex(p->largura > p->altura ? 1 : 0);
                           }});
    fp->addRow(QStringLiteral("Orientação"), m_cbOrientacao);
    fp->addRow(QStringLiteral("Margem esquerda (mm)"), numero("sbMargemEsquerda", pag(&PaginaRelatorio::margemEsquerda)));
    fp->addRow(QStringLiteral("Margem direita (mm)"), numero("sbMargemDireita", pag(&PaginaRelatorio::margemDireita)));
    fp->addRow(QStringLiteral("Margem superior (mm)"), numero("sbMargemSuperior", pag(&PaginaRelatorio::margemSuperior)));
    fp->addRow(QStringLiteral("Margem inferior (mm)"), numero("sbMargemInferior", pag(&PaginaRelatorio::margemInferior)));
    m_grupo = nullptr;

    // --- datasets and variables of the definition ---
    auto* dados = new QWidget(abas);
    auto* vd = new QVBoxLayout(dados);
    // Builds a table with the given columns and its Incluir and Excluir buttons, and returns all
    // three.
    const auto tabela = [&](const char* nome, const QStringList& colunas, const char* novo, const char* excluir) {
        auto* t = new QTableWidget(0, static_cast<int>(colunas.size()), dados);
        t->setObjectName(QLatin1String(nome));
        t->setHorizontalHeaderLabels(colunas);
        t->horizontalHeader()->setStretchLastSection(true);
        vd->addWidget(t);
        auto* linhaBotoes = new QHBoxLayout;
        auto* bNovo = new QPushButton(QStringLiteral("Incluir"), dados);
        bNovo->setObjectName(QLatin1String(novo));
        auto* bExcluir = new QPushButton(QStringLiteral("Excluir"), dados);
        bExcluir->setObjectName(QLatin1String(excluir));
        linhaBotoes->addWidget(bNovo);
        linhaBotoes->addWidget(bExcluir);
        linhaBotoes->addStretch();
        vd->addLayout(linhaBotoes);
        return std::tuple{t, bNovo, bExcluir};
    };
    auto [tDs, novoDs, excluirDs] = tabela("twDatasets", {QStringLiteral("Nome"), QStringLiteral("SQL"), QStringLiteral("Mestre"), QStringLiteral("Campos mestre")},
                                           "btNovoDataset", "btExcluirDataset");
    auto [tVar, novaVar, excluirVar] = tabela("twVariaveis", {QStringLiteral("Nome"), QStringLiteral("Valor")}, "btNovaVariavel", "btExcluirVariavel");
    m_twDatasets = tDs;
    m_twVariaveis = tVar;
    abas->addTab(dados, QStringLiteral("Dados"));
    connect(m_twDatasets, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* i) {
        // Rows beyond the list are ignored. Columns 0 to 3 map in order to nome, sql, mestre and
        // camposMestre.
        if (m_carregando || i->row() >= m_definicao.datasets.size())
            return;
        DatasetRelatorio& d = m_definicao.datasets[i->row()];
        QString* campos[] = {&d.nome, &d.sql, &d.mestre, &d.camposMestre};
        *campos[i->column()] = i->text();
        alterado();
    });
    connect(m_twVariaveis, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* i) {
        if (m_carregando || i->row() >= m_definicao.variaveis.size())
            return;
        auto& v = m_definicao.variaveis[i->row()];
        (i->column() == 0 ? v.first : v.second) = i->text();
        alterado();
    });
    connect(novoDs, &QPushButton::clicked, this, [this] {
        // The new dataset gets a free "DatasetN" name and the default SQL, and the table is
        // redrawn from the definition.
        m_definicao.datasets.append({nomeLivre(QStringLiteral("Dataset"), [this](const QString& n) { return m_definicao.datasetDef(n) != nullptr; }),
                                     QStringLiteral("select * from RDB$DATABASE"), {}, {}});
        alterado();
        montarDados();
    });
    connect(excluirDs, &QPushButton::clicked, this, [this] {
        const int l = m_twDatasets->currentRow();
        if (l < 0 || l >= m_definicao.datasets.size())
            return;
        m_definicao.datasets.removeAt(l);
        alterado();
        montarDados();
    });
    connect(novaVar, &QPushButton::clicked, this, [this] {
        // The name is VARIAVEL plus the count plus 1, so with two variables the new one is
        // VARIAVEL3, with the value ''.
        m_definicao.variaveis.append({QStringLiteral("VARIAVEL%1").arg(m_definicao.variaveis.size() + 1), QStringLiteral("''")});
        alterado();
        montarDados();
    });
    connect(excluirVar, &QPushButton::clicked, this, [this] {
        const int l = m_twVariaveis->currentRow();
        if (l < 0 || l >= m_definicao.variaveis.size())
            return;
        m_definicao.variaveis.removeAt(l);
        alterado();
        montarDados();
    });

    // Each change of the tree selection reloads the property panel.
    connect(m_arvore, &QTreeWidget::currentItemChanged, this, [this] { mostrarPropriedades(); });
    montarArvore();
    montarDados();
}

// The spin box writes to the field only when not loading and only when the getter finds a target.
// Its reload entry goes into the group that m_grupo points at.
QDoubleSpinBox* TfrmProjetoRelatorio::numero(const char* nome, std::function<double*(TfrmProjetoRelatorio&)> alvo, double minimo)
{
    auto* s = new QDoubleSpinBox(this);
    s->setObjectName(QLatin1String(nome));
    // The loader's range, so that showing a value never clamps it.
    s->setRange(minimo, 10000);
    s->setDecimals(3);
    connect(s, &QDoubleSpinBox::valueChanged, this, [this, alvo](double v) {
        if (m_carregando)
            return;
        if (double* p = alvo(*this)) {
            *p = v;
            alterado();
        }
    });
    m_grupo->append({s, [this, s, alvo] {
                         if (double* p = alvo(*this))
                             s->setValue(*p);
                     }});
    return s;
}

QLineEdit* TfrmProjetoRelatorio::linha(const char* nome, std::function<QString*(TfrmProjetoRelatorio&)> alvo)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(nome));
    // textEdited fires only for user typing, not for setText, so reloading a value never writes it
    // back.
    connect(e, &QLineEdit::textEdited, this, [this, alvo](const QString& t) {
        if (m_carregando)
            return;
        if (QString* p = alvo(*this)) {
            *p = t;
            alterado();
        }
    });
    m_grupo->append({e, [this, e, alvo] {
                         if (QString* p = alvo(*this))
                             e->setText(*p);
                     }});
    return e;
}

QCheckBox* TfrmProjetoRelatorio::marca(const char* nome, const QString& texto, std::function<bool*(TfrmProjetoRelatorio&)> alvo)
{
    auto* c = new QCheckBox(texto, this);
    c->setObjectName(QLatin1String(nome));
    // toggled also fires on setChecked during a reload, so the m_carregando guard is what keeps a
    // reload from counting as an edit.
    connect(c, &QCheckBox::toggled, this, [this, alvo](bool v) {
        if (m_carregando)
            return;
        if (bool* p = alvo(*this)) {
            *p = v;
            alterado();
        }
    });
    m_grupo->append({c, [this, c, alvo] {
                         if (bool* p = alvo(*this))
                             c->setChecked(*p);
                     }});
    return c;
}

// Only sets the flag; podeFechar decides from it whether to ask before closing.
void TfrmProjetoRelatorio::alterado()
{
    m_modificado = true;
}

// Rebuilds the whole tree. Each item stores its [page, band, object] indices, with -1 for levels
// it does not have. The second object of the first band of page 0 stores {0,0,1}.
void TfrmProjetoRelatorio::montarArvore()
{
    m_carregando = true;
    m_arvore->clear();
    for (int p = 0; p < m_definicao.paginas.size(); ++p) {
        const PaginaRelatorio& pg = m_definicao.paginas[p];
        auto* ip = new QTreeWidgetItem(m_arvore, {pg.nome, QStringLiteral("Página")});
        ip->setData(0, Qt::UserRole, QList<QVariant>{p, -1, -1});
        for (int b = 0; b < pg.bandas.size(); ++b) {
            const BandaRelatorio& bd = pg.bandas[b];
            auto* ib = new QTreeWidgetItem(ip, {bd.nome, nomeTipoBanda(bd.tipo)});
            ib->setData(0, Qt::UserRole, QList<QVariant>{p, b, -1});
            for (int o = 0; o < bd.objetos.size(); ++o) {
                auto* io = new QTreeWidgetItem(ib, {bd.objetos[o].nome, nomeTipoObjeto(bd.objetos[o].tipo)});
                io->setData(0, Qt::UserRole, QList<QVariant>{p, b, o});
            }
        }
    }
    m_arvore->expandAll();
    m_carregando = false;
    // The rebuild dropped the old current item, so the panel is reloaded.
    mostrarPropriedades();
}

void TfrmProjetoRelatorio::montarDados()
{
    // Setting the items would fire itemChanged. The flag keeps the handlers from writing the same
    // values back and marking a change.
    m_carregando = true;
    m_twDatasets->setRowCount(static_cast<int>(m_definicao.datasets.size()));
    for (int i = 0; i < m_definicao.datasets.size(); ++i) {
        const DatasetRelatorio& d = m_definicao.datasets[i];
        const QString valores[] = {d.nome, d.sql, d.mestre, d.camposMestre};
        for (int c = 0; c < 4; ++c)
            m_twDatasets->setItem(i, c, new QTableWidgetItem(valores[c]));
    }
    m_twVariaveis->setRowCount(static_cast<int>(m_definicao.variaveis.size()));
    for (int i = 0; i < m_definicao.variaveis.size(); ++i) {
        m_twVariaveis->setItem(i, 0, new QTableWidgetItem(m_definicao.variaveis[i].first));
        m_twVariaveis->setItem(i, 1, new QTableWidgetItem(m_definicao.variaveis[i].second));
    }
    m_carregando = false;
}

TfrmProjetoRelatorio::Posicao TfrmProjetoRelatorio::atual() const
{
    // With no current item, the default Posicao is returned. Missing list entries read as 0
    // through value().
    const QTreeWidgetItem* i = m_arvore->currentItem();
    if (!i)
        return {};
    const QList<QVariant> v = i->data(0, Qt::UserRole).toList();
    return {v.value(0).toInt(), v.value(1).toInt(), v.value(2).toInt()};
}

PaginaRelatorio* TfrmProjetoRelatorio::paginaAtual()
{
    const Posicao p = atual();
    // The indices stay valid because each change to pages, bands or objects rebuilds the tree
    // before another selection is read.
    return p.pagina < 0 ? nullptr : &m_definicao.paginas[p.pagina];
}

BandaRelatorio* TfrmProjetoRelatorio::bandaAtual()
{
    const Posicao p = atual();
    if (p.pagina < 0 || p.banda < 0)
        return nullptr;
    return &m_definicao.paginas[p.pagina].bandas[p.banda];
}

ObjetoRelatorio* TfrmProjetoRelatorio::objetoAtual()
{
    const Posicao p = atual();
    if (p.pagina < 0 || p.banda < 0 || p.objeto < 0)
        return nullptr;
    return &m_definicao.paginas[p.pagina].bandas[p.banda].objetos[p.objeto];
}

bool TfrmProjetoRelatorio::Selecionar(const QString& nome)
{
    // Matches column 0 text exactly at any depth and takes the first hit. This is why new names
    // are made unique.
    const QList<QTreeWidgetItem*> achados = m_arvore->findItems(nome, Qt::MatchExactly | Qt::MatchRecursive);
    if (achados.isEmpty())
        return false;
    m_arvore->setCurrentItem(achados.front());
    return true;
}

// Exactly one group is active: the object if one is selected, else the band, else the page.
// Readers run only for the active group, and the others are disabled and hidden.
void TfrmProjetoRelatorio::mostrarPropriedades()
{
    m_carregando = true;
    const bool objeto = objetoAtual() != nullptr;
    const bool banda = !objeto && bandaAtual() != nullptr;
    const bool pagina = !objeto && !banda && paginaAtual() != nullptr;
    const auto mostrar = [](const QList<std::pair<QWidget*, std::function<void()>>>& campos, bool ativo) {
        for (const auto& [w, ler] : campos) {
            w->setEnabled(ativo);
            if (ativo)
                ler();
        }
        // After addRow each widget belongs to its group box, so hiding the first widget's parent
        // hides the whole group.
        if (!campos.isEmpty())
            campos.front().first->parentWidget()->setVisible(ativo);
    };
    mostrar(m_camposObjeto, objeto);
    mostrar(m_camposBanda, banda);
    mostrar(m_camposPagina, pagina);
    m_carregando = false;
}

void TfrmProjetoRelatorio::NovaPagina()
{
    PaginaRelatorio p;
    p.nome = nomeLivre(QStringLiteral("Page"), [this](const QString& n) {
        return std::any_of(m_definicao.paginas.begin(), m_definicao.paginas.end(), [&](const PaginaRelatorio& x) { return x.nome == n; });
    });
    m_definicao.paginas.append(p);
    alterado();
    montarArvore();
    // The rebuilt tree has no selection, so the new page is selected by name.
    Selecionar(p.nome);
}

void TfrmProjetoRelatorio::NovaBanda(TipoBanda tipo)
{
    const Posicao p = atual();
    // With nothing selected the band goes to page 0. The constructor and Excluir make sure at
    // least one page exists.
    PaginaRelatorio& pg = m_definicao.paginas[std::max(0, p.pagina)];
    BandaRelatorio b;
    b.tipo = tipo;
    // Band names are unique in the whole definition, as the tree finds them by name.
    b.nome = nomeLivre(nomeTipoBanda(tipo), [this](const QString& nome) {
        for (const auto& pagina : m_definicao.paginas)
            for (const auto& x : pagina.bandas)
                if (x.nome == nome)
                    return true;
        return false;
    });
    // Data bands start bound to a default dataset name.
    if (ehBandaDados(tipo))
        b.dataset = QStringLiteral("frxDBDataset1");
    pg.bandas.append(b);
    alterado();
    montarArvore();
    Selecionar(b.nome);
}

void TfrmProjetoRelatorio::NovoObjeto(TipoObjeto tipo)
{
    // bandaAtual also gives the band of a selected object, so the new object goes into that band.
    // With only a page selected, nothing is added.
    BandaRelatorio* b = bandaAtual();
    if (!b)
        return;
    ObjetoRelatorio o;
    o.tipo = tipo;
    const QString base = tipo == TipoObjeto::Texto ? QStringLiteral("Memo") : nomeTipoObjeto(tipo);
    o.nome = nomeLivre(base, [this](const QString& n) { return m_definicao.objeto(n) != nullptr; });
    // Barcodes start 50 mm wide and everything else 40 mm. Lines start 0 mm high, and others start
    // at 5 mm but no taller than the band: a 3 mm band gives 3 mm.
    o.largura = tipo == TipoObjeto::CodigoBarras ? 50 : 40;
    o.altura = tipo == TipoObjeto::Linha ? 0 : std::min(5.0, b->altura);
    if (tipo == TipoObjeto::Texto)
        o.texto = QStringLiteral("Texto");
    if (tipo == TipoObjeto::CodigoBarras)
        o.texto = QStringLiteral("123456");
    b->objetos.append(o);
    alterado();
    montarArvore();
    Selecionar(o.nome);
}

// Deletes the deepest selected level. The last page is never removed. If nothing is deleted, the
// flag stays as it was.
void TfrmProjetoRelatorio::Excluir()
{
    const Posicao p = atual();
    if (p.objeto >= 0)
        m_definicao.paginas[p.pagina].bandas[p.banda].objetos.removeAt(p.objeto);
    else if (p.banda >= 0)
        m_definicao.paginas[p.pagina].bandas.removeAt(p.banda);
    else if (p.pagina >= 0 && m_definicao.paginas.size() > 1)
        m_definicao.paginas.removeAt(p.pagina);
    else
        return;
    alterado();
    montarArvore();
}

void TfrmProjetoRelatorio::CarregarImagem()
{
    ObjetoRelatorio* o = objetoAtual();
    if (!o || o->tipo != TipoObjeto::Imagem)
        return;
    const QString arquivo = escolherImagem()(this);
    if (arquivo.isEmpty())
        return;
    // The file is read whole and checked by decoding it with QImage. An unreadable, empty or
    // undecodable file only shows an error.
    QFile f(arquivo);
    QImage img;
    const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    if (bytes.isEmpty() || !img.loadFromData(bytes)) {
        Erro(QStringLiteral("Não foi possível ler a imagem \"%1\".").arg(arquivo));
        return;
    }
    // The raw file bytes are stored, not the decoded image.
    o->imagem = bytes;
    alterado();
}

void TfrmProjetoRelatorio::Visualizar()
{
    // The runner prepares from its own definition, so the edits are written there before
    // preparing. A preparation error stops before the preview opens.
    m_runner.frxReport().definicao() = m_definicao;
    try {
        m_runner.PrepararEGuardar();
    } catch (const ErroRelatorio& e) {
        Erro(e.message());
        return;
    }
    TfrmPreviewRelatorio preview(m_runner, this);
    // The preview is modal; the designer waits until it closes.
    preview.exec();
}

bool TfrmProjetoRelatorio::Salvar()
{
    bool salvo = false;
    try {
        // Any std::exception from the save is caught and shown, and the modified flag stays set.
        salvo = m_runner.SalvarRelatorio(m_definicao);
    } catch (const std::exception& e) {
        // Refused (it would not load again) or the database said no: nothing changed here.
        Erro(QString::fromUtf8(e.what()));
        return false;
    }
    // The flag is cleared only when the runner reports the definition as saved.
    if (salvo)
        m_modificado = false;
    return salvo;
}

bool TfrmProjetoRelatorio::podeFechar()
{
    if (!m_modificado)
        return true;
    switch (perguntarAoFechar()(this)) {
    // A failed or refused save returns false, so the window stays open with the changes.
    case AoFechar::Salvar: return Salvar();
    case AoFechar::Descartar: return true;
    case AoFechar::Voltar: return false;
    }
    return false;
}

void TfrmProjetoRelatorio::reject()
{
    // The window's close button and Escape come here as well.
    if (podeFechar())
        QDialog::reject();
}
