/*
 * A line edit that picks codes through a lookup window and can show the description of the code
 * typed. AbrirPesquisa finds the window for m_tabelas in a TWQConfigPesq registry, fills its
 * hidden edits, borrows its grid's double-click handler and runs it modal. The picked key field
 * goes through AplicarCodigo into the text, either alone or added to a comma list. Text changes
 * call AtualizarDescricao, leaving for another field of the same window calls ValidarCodigo, and
 * keyPressEvent opens the search on F4 or the click key and filters the characters typed.
 */
#include "TWQComboEditPesq.h"

#include "ClassesJanela.h"
#include "TGradePesquisa.h"

#include "controls/TWQImageList.h"
#include "core/TSistema.h"
#include "db/ClientDataSet.h"
#include "db/Query.h"
#include "framework/TDmGlobal.h"
#include "framework/TWQConfigPesq.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMap>

namespace {

// The search code the generic search window gets for each kind of data it serves.
const QMap<TWQTabelaPesquisa, QString>& codigosPesquisa()
{
    // Kinds absent from this map, and the four kinds excluded in AbrirPesquisa, get no
    // edtCodPesquisa value.
    static const QMap<TWQTabelaPesquisa, QString> m{
        {tpAcaoManut, "14"},         {tpCfop, "17"},           {tpContas, "15"},
        {tpCidades, "11"},           {tpContaContabil, "7"},   {tpFacas, "16"},
        {tpFormas, "18"},            {tpIdentificador, "10"},  {tpLote, "8"},
        {tpOcorrBanco, "22"},        {tpSetor, "9"},           {tpUF, "12"},
        {tpUsuario, "13"},           {tpTipoDoctoFiscal, "19"}, {tpTipoTituloCred, "37"},
        {tpFilial, "20"},            {tpPedVendaBloqueio, "21"}, {tpIdentifAtivo, "23"},
        {tpIPCRegiao, "24"},         {tpIPCMicroregiao, "25"}, {tpIPCMesoregiao, "26"},
        {tpCodAjusteC197, "27"},     {tpPictograma, "28"},     {tpMotoristas, "29"},
        {tpPais, "31"},              {tpOrigemPed, "32"},      {tpAtivEconContPrev, "30"},
        {tpIntegracao, "33"},        {tpEquipamentoProducao, "34"}, {tpParametroFaturLote, "35"},
        {tpFilialSerieFat, "36"},    {tpDefeitos, "38"},       {tpContaContabAnalitica, "39"},
        {tpPerfilIntegrador, "40"},  {tpCarteira, "41"},       {tpFuncionarios, "42"}};
    return m;
}

void escrever(QDialog* janela, const char* nome, const QString& texto)
{
    // A window without an edit of that name is left as it is.
    if (auto* e = janela->findChild<QLineEdit*>(QString::fromLatin1(nome))) e->setText(texto);
}

} // namespace

TWQComboEditPesq::TWQComboEditPesq(QWidget* parent) : QLineEdit(parent)
{
    m_botao = new QAction(this);
    m_botao->setObjectName(QStringLiteral("PESQUISA"));
    m_botao->setToolTip(QStringLiteral("Pesquisar"));
    addAction(m_botao, QLineEdit::TrailingPosition);
    CarregarGlifo();
    // Starts on tpCliente and the first general list, so m_codigoTabela holds that list's code.
    setTabelas(tpCliente);
    DefinirListaGeral(0);
    connect(m_botao, &QAction::triggered, this, &TWQComboEditPesq::AbrirPesquisa);
    connect(this, &QLineEdit::textChanged, this, [this] { AtualizarDescricao(); });
}

TWQComboEditPesq::~TWQComboEditPesq()
{
    delete m_formPesquisa;
}

void TWQComboEditPesq::CarregarGlifo()
{
    TWQImageList* lista = imPadrao();
    const int i = lista->IndiceDaAcao(QStringLiteral("PESQUISAR"));
    // Without a PESQUISAR image the button has no icon.
    if (i >= 0) m_botao->setIcon(QIcon(QPixmap::fromImage(lista->Item(i).Image())));
}

const QList<ListaTabelaGeral>& TWQComboEditPesq::Listas() const
{
    return CodigosTabelas::Simples();
}

void TWQComboEditPesq::DefinirListaGeral(int indice)
{
    // An index out of range, including the -1 from IndiceNaLista, leaves the list and the code as
    // they were.
    if (indice < 0 || indice >= Listas().size()) return;
    m_tabelasGerais = indice;
    m_codigoTabela = QString::fromLatin1(Listas()[indice].codigo);
}

int TWQComboEditPesq::IndiceNaLista(const QList<ListaTabelaGeral>& origem, int indice) const
{
    if (indice < 0 || indice >= origem.size()) return -1;
    const QLatin1String nome(origem[indice].nome);
    for (int i = 0; i < Listas().size(); ++i)
        if (nome == QLatin1String(Listas()[i].nome)) return i;
    return -1;
}

void TWQComboEditPesq::setTabelasGerais(TWQListaTabelas lista)
{
    // By name, so that a data-aware control reached through this class still gets the
    // list meant and not the one at the same ordinal of its own enumeration.
    DefinirListaGeral(IndiceNaLista(CodigosTabelas::Simples(), static_cast<int>(lista)));
}

TWQListaTabelas TWQComboEditPesq::TabelasGerais() const
{
    const QLatin1String nome(Listas()[m_tabelasGerais].nome);
    for (int i = 0; i < CodigosTabelas::Simples().size(); ++i)
        if (nome == QLatin1String(CodigosTabelas::Simples()[i].nome)) return static_cast<TWQListaTabelas>(i);
    // Reverses setTabelasGerais by name; a current list with no counterpart in
    // CodigosTabelas::Simples gives ltNenhumaTabela.
    return ltNenhumaTabela;
}

QString TWQComboEditPesq::NomeTabelasGerais() const
{
    return QString::fromLatin1(Listas()[m_tabelasGerais].nome);
}

void TWQComboEditPesq::setCodigoTabela(const QString& codigo)
{
    m_codigoTabela = codigo;
    for (int i = 0; i < Listas().size(); ++i)
        if (codigo == QLatin1String(Listas()[i].codigo)) m_tabelasGerais = i;
}

ComboPesquisaSql::Descricao TWQComboEditPesq::descricao() const
{
    ComboPesquisaSql::Descricao d = m_descricao;
    // The stored description settings are overlaid with the control's current kind, product code
    // and list code, so the queries built from them see the latest values.
    d.padronizacao = m_tabelas == tpPadronizacao;
    d.codigoProdutos = m_codigoProdutos;
    d.codigoTabela = m_codigoTabela;
    return d;
}

bool TWQComboEditPesq::CodigoJaInformado(const QString& codigo) const
{
    return ComboPesquisaSql::CodigoJaInformado(text(), codigo);
}

void TWQComboEditPesq::AbrirPesquisa()
{
    // Without a registry, an entry, a window class or its grid there is nothing to open.
    // A control placed without one uses the global data module's.
    TWQConfigPesq* config = m_config ? m_config.data() : (DmGlobal() ? DmGlobal()->wqConfigPesquisa() : nullptr);
    if (!config) return;
    const std::optional<TFormPesquisa> entrada = config->Localizar(m_tabelas);
    if (!entrada) return;
    QDialog* janela = ClassesJanela::Criar(entrada->ClasseForm, nullptr);
    if (!janela) return;
    // The window of an earlier press is closed by now; only the latest is kept.
    delete m_formPesquisa;
    m_formPesquisa = janela;
    auto* grade = janela->findChild<TGradePesquisa*>(entrada->NomeGrid);
    // A window that picks by itself (a maintenance window in its pick mode) has no search
    // grid to read; it answers the chosen code in its CodigoSelecionado property.
    const bool escolhePorSi = !grade && janela->metaObject()->indexOfProperty("CodigoSelecionado") >= 0;
    if (!grade && !escolhePorSi) return;
    m_gradePesquisa = grade;
    // The grid's own handler is saved before a double-click is set to pick for this control;
    // Devolver below puts it back.
    const TGradePesquisa::Manipulador anterior = grade ? grade->OnDblClick() : TGradePesquisa::Manipulador();
    if (grade) grade->setOnDblClick([this] { SelecionarRegistro(); });
    // Without a grid there is no dataset, and SelecionarRegistro then does nothing.
    m_dataSetPesquisa = grade ? grade->dataSet() : nullptr;
    m_campoChave = entrada->CampoChave;

    switch (m_tabelas) {
    case tpTabelas:
        escrever(janela, "edtCodTabela", m_codigoTabela);
        break;
    case tpPadronizacao:
        escrever(janela, "edtCodigoProdutos", m_codigoProdutos);
        break;
    case tpTabelaPreco:
        escrever(janela, "edtPesquisarTodas", QStringLiteral("S"));
        break;
    case tpAgenciaBancaria:
    case tpNCM:
        // Designed as child windows; here they open as ordinary modal windows.
        janela->setVisible(false);
        janela->setWindowFlags(Qt::Dialog);
        break;
    default:
        break;
    }
    if (m_tabelas != tpCondicaoPagamento && m_tabelas != tpPadronizacao && m_tabelas != tpTabelas &&
        m_tabelas != tpTabelaPreco && codigosPesquisa().contains(m_tabelas))
        escrever(janela, "edtCodPesquisa", codigosPesquisa().value(m_tabelas));
    // The combined representative kind writes an empty edTipoConsulta rather than leaving the edit
    // untouched.
    switch (m_tabelas) {
    case tpRepresentante:
        escrever(janela, "edTipoConsulta", QStringLiteral("Representante"));
        break;
    case tpPreposto:
        escrever(janela, "edTipoConsulta", QStringLiteral("Preposto"));
        break;
    case tpGerente:
        escrever(janela, "edTipoConsulta", QStringLiteral("Gerente"));
        break;
    case tpRepresPrepGerente:
        escrever(janela, "edTipoConsulta", QString());
        break;
    case tpFornecedor:
        escrever(janela, "edTipoConsulta", QStringLiteral("Fornecedor"));
        break;
    case tpTransportadora:
        escrever(janela, "edTipoConsulta", QStringLiteral("Transportadora"));
        break;
    case tpFornecTransp:
        escrever(janela, "edTipoConsulta", QStringLiteral("FornecTransp"));
        break;
    default:
        break;
    }

    // Restores the grid's earlier double-click handler on every exit from this point on, returns
    // and exceptions alike; the QPointer skips the restore when the grid has been destroyed with
    // its window.
    struct Devolver
    {
        QPointer<TGradePesquisa> grade;
        TGradePesquisa::Manipulador anterior;
        ~Devolver()
        {
            if (grade) grade->setOnDblClick(anterior);
        }
    } devolver{grade, anterior};
    // The window stays in m_formPesquisa after exec, so AplicarCodigo can close it while it is
    // showing, and the next press or the destructor deletes it.
    janela->setWindowModality(Qt::ApplicationModal);
    if (escolhePorSi) {
        // A cancelled window changes nothing, and neither does an accepted one with a blank code.
        if (janela->exec() != QDialog::Accepted) return;
        const QString codigo = janela->property("CodigoSelecionado").toString().trimmed();
        if (!codigo.isEmpty()) AplicarCodigo(codigo);
        return;
    }
    // For a grid window, the pick is the dataset's current record when the window is accepted.
    if (janela->exec() == QDialog::Accepted) SelecionarRegistro();
}

void TWQComboEditPesq::SelecionarRegistro()
{
    db::ClientDataSet* ds = m_dataSetPesquisa;
    if (!ds || !ds->active() || ds->isEmpty()) return;
    const int campo = ds->fieldIndex(m_campoChave);
    if (campo < 0) return;
    // Reads m_campoChave from the dataset's current record and trims it. An inactive or empty
    // dataset, or a key field the dataset lacks, leaves the text alone.
    AplicarCodigo(ds->field(campo).asString().trimmed());
}

void TWQComboEditPesq::AplicarCodigo(const QString& codigo)
{
    if (m_apenasUmCodigo) {
        setText(codigo);
        // In single-code mode a pick replaces the text. When the window is still showing, as after
        // a grid double-click, this accepts it and ends its exec. AbrirPesquisa then applies the
        // same record again, which sets the same text.
        if (m_formPesquisa && m_formPesquisa->isVisible()) m_formPesquisa->done(QDialog::Accepted);
        return;
    }
    if (CodigoJaInformado(codigo)) return;
    // Example: text "12" and code "15" give "12,15"; a code that CodigoJaInformado finds already
    // in the text is not added.
    setText(text().isEmpty() ? codigo : text() + QLatin1Char(',') + codigo);
}

bool TWQComboEditPesq::ConsultarDescricao(QString& descricaoTexto, QString& codigo)
{
    db::Query q;
    q.setConnection(m_conexao);
    q.setSql(ComboPesquisaSql::SqlDescricao(descricao(), text()));
    q.open();
    // The query's first row gives the description in field 0 and the code in field 1; with no row,
    // the outputs keep what the caller passed.
    const bool achou = !q.eof();
    if (achou) {
        descricaoTexto = q.field(0).asString();
        codigo = q.field(1).asString();
    }
    q.close();
    return achou;
}

void TWQComboEditPesq::AtualizarDescricao()
{
    if (!m_descricaoAtivar) return;
    if (!m_conexao) return Erro(QStringLiteral("A propriedade Descricao_SqlConnection deve ser preenchida!"));
    if (!m_descricaoEdit) return Erro(QStringLiteral("A propriedade Descricao_Edit deve ser preenchida!"));
    if (m_descricao.campoRetorno.isEmpty())
        return Erro(QStringLiteral("A propriedade Descricao_CampoRetorno deve ser preenchida!"));
    if (m_descricao.tabela.isEmpty()) return Erro(QStringLiteral("A propriedade Descricao_Tabela deve ser preenchida!"));
    if (m_descricao.campoPesquisa.isEmpty())
        return Erro(QStringLiteral("A propriedade Descricao_CampoPesquisa deve ser preenchida!"));
    // A description edit forces single-code mode, which AplicarCodigo and the key filter both
    // read.
    m_apenasUmCodigo = true;
    if (text().isEmpty()) {
        m_descricaoEdit->clear();
        return;
    }
    QString desc, codigo;
    // When nothing is found, desc stays empty and clears the description edit.
    ConsultarDescricao(desc, codigo);
    m_descricaoEdit->setText(desc);
    // A different code from the query replaces the text; that fires textChanged and runs this
    // method again with the returned code.
    if (!codigo.isEmpty() && codigo != text()) setText(codigo);
}

void TWQComboEditPesq::ValidarCodigo()
{
    // Skipped when validation is off, while a failed check is being reported, or when the text is
    // blank.
    if (!m_validar || m_validando) return;
    if (text().trimmed().isEmpty()) return;
    if (m_descricao.tabela.isEmpty()) return Erro(QStringLiteral("A propriedade Descricao_Tabela deve ser preenchida!"));
    if (m_descricao.campoPesquisa.isEmpty())
        return Erro(QStringLiteral("A propriedade Descricao_CampoPesquisa deve ser preenchida!"));
    if (!m_conexao) return Erro(QStringLiteral("A propriedade Descricao_SqlConnection deve ser preenchida!"));
    db::Query q;
    q.setConnection(m_conexao);
    q.setSql(ComboPesquisaSql::SqlValidacao(descricao(), text()));
    q.open();
    // The count comes from the first field of the first row; no row counts as zero, which reports
    // the code as invalid.
    const int registros = q.eof() ? 0 : q.field(0).asInteger();
    q.close();
    if (registros == 0) {
        // The box takes the focus away; coming back must not check again meanwhile.
        m_validando = true;
        Erro(ComboPesquisaSql::kMensagemCodigoInvalido);
        setFocus();
        m_validando = false;
    }
}

void TWQComboEditPesq::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag says where a key sits, not what the user meant.
    const Qt::KeyboardModifiers modificadores = event->modifiers() & ~Qt::KeypadModifier;
    // Example: Ctrl with a keypad key compares against m_clickKey as the plain Ctrl combination.
    const QKeySequence tecla(QKeyCombination(modificadores, Qt::Key(event->key())));
    // Ctrl+F4 and the like belong to the window.
    if ((event->key() == Qt::Key_F4 && modificadores == Qt::NoModifier) ||
        (!m_clickKey.isEmpty() && tecla == m_clickKey)) {
        AbrirPesquisa();
        return;
    }
    const QString t = event->text();
    if (!t.isEmpty()) {
        // Backspace arrives as character 8; other control keys (arrows, Delete) pass.
        const QChar c = event->key() == Qt::Key_Backspace ? QChar(8) : t[0];
        // Only printable characters and Backspace go through TeclaAceita; a refused one is
        // swallowed and never reaches the line edit.
        if ((c.isPrint() || c == QChar(8)) &&
            !ComboPesquisaSql::TeclaAceita(c, m_apenasNumeros, m_apenasUmCodigo))
            return;
    }
    QLineEdit::keyPressEvent(event);
}

bool TWQComboEditPesq::SaidaParaOutroCampo(Qt::FocusReason motivo) const
{
    // A code is checked when the user moves on to another field of this window. Losing
    // the focus to the search window (F4, Alt+Down, the button), a popup, a menu or
    // another window is not leaving: the code may be on its way to being looked up.
    switch (motivo) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::MouseFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        break;
    default:
        return false;
    }
    const QWidget* destino = QApplication::focusWidget();
    // Leaving counts only when the new focus is another widget of this same window.
    return destino && destino != this && destino->window() == window();
}

void TWQComboEditPesq::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // The base handling runs first, and validation follows only when SaidaParaOutroCampo says the
    // user moved on.
    if (SaidaParaOutroCampo(event->reason())) ValidarCodigo();
}
