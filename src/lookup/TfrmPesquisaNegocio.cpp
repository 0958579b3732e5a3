/*
 * One dialog class serves many business lookups, each described by a Definicao row in a static
 * table: class name, caption, grid name, select lines, search column and names of hidden edits.
 * The constructor builds its widgets from one row. Callers can find the hidden edits by object
 * name and fill them before showing. Each search joins filters drawn from those edits with a LIKE
 * on the search column, adds where/and lines and an order by, loads every row into cdsConsulta and
 * closes the query. Confirmar accepts only when there is a row to pick.
 */
#include "TfrmPesquisaNegocio.h"

#include "TGradePesquisa.h"
#include "ModeloGradePesquisa.h"
#include "TextoSql.h"

#include "controls/TWQButton.h"
#include "core/TSistema.h"
#include "db/ClientDataSet.h"
#include "db/DataSetProvider.h"
#include "db/Query.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Decodes the table's literals as UTF-8 so accented captions such as "Condições" come out
// correctly.
QString S(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

const QList<TfrmPesquisaNegocio::Definicao>& TfrmPesquisaNegocio::Definicoes()
{
    // Fields in order: class name, caption, grid name, select lines, search column, hidden edit
    // names. The list is built once, on the first call, and lives for the rest of the program. In
    // the TfrmPadronizPesq row the search column is the base column DESC_PP rather than its
    // DESC_PA alias, because the search column goes into the WHERE clause, where select aliases
    // cannot be used.
    static const QList<Definicao> lista{
        {S("TfrmAcertoComissaoPesq"), S("Pesquisar Acerto"), S("dbgAcerto"),
         {S("select ID_AC, REPRES_AC, DATA_AC, VALOR_AC"), S("from ACERTO_COMISSAO")}, S("ID_AC"), {}},
        {S("TfrmPesquisaAgenciaBancaria"), S("Pesquisa Agências Bancárias"), S("dbgPesquisa"),
         {S("select ID_AB, BANCO_AB, AGENCIA_AB, NOME_AB, CIDADE_AB"), S("from AGENCIA_BANCARIA")}, S("NOME_AB"), {}},
        {S("TfrmPrazoPagtoPesq"), S("Pesquisar Condições de Pagamento"), S("dbgPrazoPagto"),
         {S("select COD_PP, DESC_PP"), S("from PRAZO_PAGTO")}, S("DESC_PP"), {}},
        {S("TfrmFindCliente"), S("Procura por Clientes"), S("dbgProcura"),
         {S("select COD_CL, NOME_CL, CGC_CL, CIDADE_CL, UF_CL"), S("from CLIENTE")}, S("NOME_CL"), {}},
        {S("TfrmPesqFornec"), S("Pesquisa por Fornecedor / Transportadora"), S("dbgConsulta"),
         {S("select CODIGO, NOME, CNPJ_FO, CIDADE, UF, TIPO_FO"), S("from FORNECEDOR")}, S("NOME"),
         {S("edTipoConsulta")}},
        {S("TfrmPesquisaRepresentante"), S("Pesquisa de Representantes"), S("dbgConsulta"),
         {S("select COD_RE, NOME_RE, CNPJ_RE, CIDADE_RE, IDENTIFIC_RE"), S("from REPRESENTANTE")}, S("NOME_RE"),
         {S("edTipoConsulta")}},
        {S("TfrmFindMP"), S("Pesquisar Insumos / Serviços"), S("dbgProcura"),
         {S("select COD_MP, DESC_MP, GRUPO_MP, CUSTO_MP"), S("from MPRIMA")}, S("DESC_MP"), {}},
        {S("TfrmPadronizPesq"), S("Procura Padronização"), S("dbgPad"),
         {S("select PADRONIZ_PP as CODIGO_PA, PROD_PP as PROD_PA, DESC_PP as DESC_PA"), S("from PADRONIZ_PRODUTO")},
         S("DESC_PP"), {S("edtCodigoProdutos")}},
        {S("TfrmConsPedVenda"), S("Consulta Pedidos de Venda"), S("dbgPed"),
         {S("select NUM_PV, CLIENTE_PV, DATA_PV, REPRES_PV"), S("from PEDVENDA")}, S("NUM_PV"), {}},
        {S("TfrmFindProd"), S("Procura por Produto"), S("dbgProcura"),
         {S("select COD_PR, DESC_PR, PRODCLI_PR, NCM_PR"), S("from PRODUTO")}, S("DESC_PR"), {}},
        {S("TfrmFindBanca"), S("Procura por Terceirizado"), S("dbgProcura"),
         {S("select COD_BA, NOME_BA, CIDADE_BA"), S("from BANCA")}, S("NOME_BA"), {}},
        {S("TfrmTabPrecosPesq"), S("Pesquisar Tabelas de Preços"), S("dbgTabPrecos"),
         {S("select COD_TP, DESC_TP, ATIVA_TP"), S("from TABPRECO")}, S("DESC_TP"), {S("edtPesquisarTodas")}},
        {S("TfrmAltFornec"), S("Alterar Fornecedor"), S("dbgSincFornec"),
         {S("select FORNECEDOR_SF, DATA_SF"), S("from SINC_FORNECEDORES")}, S("FORNECEDOR_SF"), {}},
        {S("TfrmFindPedCompra"), S("Procura por Pedido de Compra"), S("dbgProcura"),
         {S("select NUM_PC, GRADE_PC, FORNEC_PC, DATA_PC"), S("from PEDCOMPRA")}, S("NUM_PC"), {}},
        {S("TfrmCadTabelaTIPI"), S("Tabela TIPI - NCM"), S("dbgTabTipi"),
         {S("select CODIGO_TT, DESC_TT, TIPO_TT, UN_TRIB_TT"), S("from TABELA_TIPI")}, S("DESC_TT"), {}},
        {S("TfrmConMunicipiosIBGE"), S("Consulta Múnicipios IBGE"), S("dbgMunicipios"),
         {S("select CODIGO_MU, NOME_MU, UF_MU"), S("from MUNICIPIOS_IBGE")}, S("NOME_MU"), {}},
    };
    return lista;
}

TfrmPesquisaNegocio::TfrmPesquisaNegocio(const Definicao& definicao, QWidget* owner)
    : QDialog(owner), m_def(definicao)
{
    // The object name drops the first character of the class name, so "TfrmFindCliente" becomes
    // "frmFindCliente"; the full class name is kept in the ClassName property.
    setObjectName(m_def.classe.mid(1));
    setProperty("ClassName", m_def.classe);
    setWindowTitle(m_def.caption);
    resize(640, 380);

    sqlConsulta = new db::Query(this);
    sqlConsulta->setObjectName(QStringLiteral("sqlConsulta"));
    dspConsulta = new db::DataSetProvider(this);
    dspConsulta->setDataSet(sqlConsulta);
    cdsConsulta = new db::ClientDataSet(this);
    cdsConsulta->setObjectName(QStringLiteral("cdsConsulta"));
    cdsConsulta->setProvider(dspConsulta);

    auto* topo = new QWidget(this);
    auto* lt = new QHBoxLayout(topo);
    auto* lb = new QLabel(QStringLiteral("&Localizar:"), topo);
    edPesquisa = new QLineEdit(topo);
    edPesquisa->setObjectName(QStringLiteral("edPesquisa"));
    lb->setBuddy(edPesquisa);
    btnPesquisar = new TWQButton(QStringLiteral("&Pesquisar"), QStringLiteral("PESQUISAR"), topo);
    btnPesquisar->setObjectName(QStringLiteral("btnPesquisar"));
    btnPesquisar->setAutoDefault(false);
    lt->addWidget(lb);
    lt->addWidget(edPesquisa, 1);
    lt->addWidget(btnPesquisar);
    // Each hidden edit is a child of the top row but never added to a layout; it is reached only
    // by name, through textoEdicao or a caller's findChild.
    for (const QString& nome : m_def.edicoes) {
        auto* e = new QLineEdit(topo);
        e->setObjectName(nome);
        e->setVisible(false);
    }

    grade = new TGradePesquisa(this);
    grade->setObjectName(m_def.grade);
    grade->setDataSet(cdsConsulta);
    // A double-click goes through Confirmar, so it does nothing on an empty grid.
    grade->setOnDblClick([this] { Confirmar(); });

    auto* base = new QWidget(this);
    auto* lb2 = new QHBoxLayout(base);
    btnOk = new TWQButton(QStringLiteral("&OK"), QStringLiteral("OK"), base);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // OK is the default: Enter on the grid picks the row; Enter on a focused button
    // presses that one, Escape closes without picking.
    btnOk->setAutoDefault(true);
    btnOk->setDefault(true);
    btnFechar = new TWQButton(QStringLiteral("&Fechar"), QStringLiteral("FECHAR"), base);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    btnFechar->setAutoDefault(true);
    lb2->addStretch(1);
    lb2->addWidget(btnOk);
    lb2->addWidget(btnFechar);

    auto* l = new QVBoxLayout(this);
    l->addWidget(topo);
    l->addWidget(grade, 1);
    l->addWidget(base);

    connect(btnPesquisar, &QPushButton::clicked, this, &TfrmPesquisaNegocio::Pesquisar);
    connect(btnOk, &QPushButton::clicked, this, &TfrmPesquisaNegocio::Confirmar);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    edPesquisa->installEventFilter(this);
    // An exception from getting the main connection is swallowed so that construction still
    // completes.
    try {
        sqlConsulta->setConnection(Sistema()->connPrincipal());
    } catch (const std::exception&) {
    }
}

TfrmPesquisaNegocio::~TfrmPesquisaNegocio() = default;

QString TfrmPesquisaNegocio::textoEdicao(const QString& nome) const
{
    // findChild searches grandchildren as well, which is what finds the hidden edits under the top
    // row; an unknown name gives an empty string.
    auto* e = findChild<QLineEdit*>(nome);
    return e ? e->text() : QString();
}

QStringList TfrmPesquisaNegocio::FiltrosDasEdicoes() const
{
    QStringList filtros;
    const QString tipo = textoEdicao(QStringLiteral("edTipoConsulta"));
    // The type text must match exactly; any other text, an empty one included, adds no filter, so
    // every type is listed.
    if (m_def.classe == QLatin1String("TfrmPesqFornec")) {
        if (tipo == QLatin1String("Fornecedor")) filtros << QStringLiteral("TIPO_FO = 'FO'");
        if (tipo == QLatin1String("Transportadora")) filtros << QStringLiteral("TIPO_FO = 'TR'");
    } else if (m_def.classe == QLatin1String("TfrmPesquisaRepresentante")) {
        if (tipo == QLatin1String("Representante")) filtros << QStringLiteral("IDENTIFIC_RE = 'R'");
        if (tipo == QLatin1String("Preposto")) filtros << QStringLiteral("IDENTIFIC_RE = 'P'");
        if (tipo == QLatin1String("Gerente")) filtros << QStringLiteral("IDENTIFIC_RE = 'G'");
    } else if (m_def.classe == QLatin1String("TfrmPadronizPesq")) {
        const QString produtos = textoEdicao(QStringLiteral("edtCodigoProdutos"));
        // Only a non-empty product code restricts the list; the code goes into the statement as a
        // literal built by TextoSql::Literal.
        if (!produtos.isEmpty()) filtros << QStringLiteral("PROD_PP = ") + TextoSql::Literal(produtos);
    } else if (m_def.classe == QLatin1String("TfrmTabPrecosPesq")) {
        // Any text other than exactly "S", including an empty edit, limits the list to active
        // price tables.
        if (textoEdicao(QStringLiteral("edtPesquisarTodas")) != QLatin1String("S"))
            filtros << QStringLiteral("ATIVA_TP = 'S'");
    }
    return filtros;
}

void TfrmPesquisaNegocio::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show, such as a restore from minimized, keeps the current result instead of
    // searching again.
    if (event->spontaneous()) return;
    // Searches at once, even with no text typed, so the list already filtered by the hidden edits
    // appears on opening.
    Pesquisar();
    edPesquisa->setFocus();
}

void TfrmPesquisaNegocio::Pesquisar()
{
    QStringList filtros = FiltrosDasEdicoes();
    const QString texto = edPesquisa->text();
    if (!texto.isEmpty()) {
        // The typed text gets a % on each side; TextoSql supplies both the quoted pattern and the
        // clause that follows it.
        const TextoSql::Padrao p = TextoSql::PadraoLike(texto, QStringLiteral("%"), QStringLiteral("%"));
        // CAST lets numeric search columns such as NUM_PV be matched with LIKE, and UPPER on both
        // sides makes the match ignore case. For example, NOME_CL becomes "UPPER(CAST(NOME_CL AS
        // VARCHAR(120))) LIKE UPPER(" plus the pattern and its trailing clause.
        filtros << QStringLiteral("UPPER(CAST(%1 AS VARCHAR(120))) LIKE UPPER(%2)%3")
                       .arg(m_def.campoBusca, p.literal, TextoSql::Escape(p));
    }
    // The first filter opens with "where" and each later one with "and". Example:
    // TfrmTabPrecosPesq with an empty edit and text typed gives the two select lines, "where
    // ATIVA_TP = 'S'", "and UPPER(...) LIKE ...", and "order by DESC_TP".
    m_ultimoSql = m_def.select;
    for (int i = 0; i < filtros.size(); ++i)
        m_ultimoSql << (i == 0 ? QStringLiteral("where ") : QStringLiteral("and ")) + filtros[i];
    m_ultimoSql << QStringLiteral("order by ") + m_def.campoBusca;
    // The dataset is closed before the statement changes, opened to load the whole result, and the
    // query is then closed.
    cdsConsulta->close();
    sqlConsulta->setSql(m_ultimoSql);
    cdsConsulta->open();
    sqlConsulta->close();
    grade->seguirDataSet();
}

void TfrmPesquisaNegocio::Confirmar()
{
    // With no open result or no rows, OK and double-click leave the dialog open.
    if (cdsConsulta->active() && !cdsConsulta->isEmpty()) accept();
}

bool TfrmPesquisaNegocio::eventFilter(QObject* objeto, QEvent* event)
{
    if (objeto == edPesquisa && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const int linha = grade->currentIndex().row();
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Pesquisar();
            // Consuming Enter keeps the default OK button from being pressed, so Enter in the
            // search line only searches.
            return true;
        case Qt::Key_Down:
            grade->irParaLinha(linha + 1);
            return true;
        case Qt::Key_Up:
            grade->irParaLinha(qMax(0, linha - 1));
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(objeto, event);
}
