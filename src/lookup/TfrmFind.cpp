/*
 * Search dialog whose fields and columns come from a configuration, given directly or looked up at
 * show from the code in edtCodPesquisa. btnProcuraClick builds the statement through PesquisaFind
 * and runs it through the query, provider and client dataset chain into the grid. Typing in the
 * content edit moves to the first row whose chosen column starts with the text. Accepting copies
 * the current row's first two fields into the public results. The search-by field and sub-search
 * choice are kept per caption: read at show after the caption is set, and written at close.
 */
#include "TfrmFind.h"

#include "CodigosPesquisa.h"
#include "ModeloGradePesquisa.h"
#include "TextoSql.h"
#include "TGradePesquisa.h"

#include "controls/TWQButton.h"
#include "core/TSistema.h"
#include "db/ClientDataSet.h"
#include "db/DataSetProvider.h"
#include "db/Query.h"
#include "framework/TdmIbAcesso.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Alternate rows of the result in a pale blue band.
const QColor kFaixa(223, 239, 255);

// Widths, in characters, that the wide name and city columns get whatever the search.
const QList<QPair<QString, int>>& largurasFixas()
{
    // Matched case-insensitively in ajustarLarguras and multiplied by the font's average character
    // width. Example: at 6 pixels, nome gets 180.
    static const QList<QPair<QString, int>> l{
        {QStringLiteral("nome_cl"), 30}, {QStringLiteral("nome_us"), 30}, {QStringLiteral("cidade_cl"), 17},
        {QStringLiteral("nome"), 30},    {QStringLiteral("cidade"), 17},  {QStringLiteral("cidade_RE"), 17},
        {QStringLiteral("nome_RE"), 30}, {QStringLiteral("COD_CC"), 20},  {QStringLiteral("DESC_CC"), 95}};
    return l;
}

} // namespace

TfrmFind::TfrmFind(QWidget* owner) : QDialog(owner)
{
    montarTela();
}

TfrmFind::TfrmFind(QWidget* owner, db::Connection* conexao) : QDialog(owner)
{
    montarTela();
    // After montarTela, so the caller's connection replaces the main one set there.
    sqlProcura->setConnection(conexao);
}

TfrmFind::~TfrmFind() = default;

void TfrmFind::montarTela()
{
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(QStringLiteral("frmFind"));
    resize(759, 439);
    QFont fonte(QStringLiteral("MS Sans Serif"), 8);
    fonte.setBold(true);
    setFont(fonte);

    // The query feeds the provider and the provider feeds cdsProcura, which the grid shows; a
    // search closes them in the reverse order.
    sqlProcura = new db::Query(this);
    sqlProcura->setObjectName(QStringLiteral("sqlProcura"));
    dspProcura = new db::DataSetProvider(this);
    dspProcura->setObjectName(QStringLiteral("dspProcura"));
    dspProcura->setDataSet(sqlProcura);
    cdsProcura = new db::ClientDataSet(this);
    cdsProcura->setObjectName(QStringLiteral("cdsProcura"));
    cdsProcura->setProvider(dspProcura);

    auto* opcoes = new QGroupBox(QStringLiteral("Opções de Busca"), this);
    auto* lbProcura = new QLabel(QStringLiteral("P&esquisa por:"), opcoes);
    cboProcura = new QComboBox(opcoes);
    cboProcura->setObjectName(QStringLiteral("cboProcura"));
    // Click focus only, so Tab skips the option controls and moves between the content edit, the
    // grid and the buttons.
    cboProcura->setFocusPolicy(Qt::ClickFocus);
    lbProcura->setBuddy(cboProcura);
    cbProcura = new QCheckBox(QStringLiteral("&Sub-Procura?"), opcoes);
    cbProcura->setObjectName(QStringLiteral("cbProcura"));
    cbProcura->setFocusPolicy(Qt::ClickFocus);
    auto* lbConteudo = new QLabel(QStringLiteral("&Conteúdo:"), opcoes);
    edtProcura = new QLineEdit(opcoes);
    edtProcura->setObjectName(QStringLiteral("edtProcura"));
    lbConteudo->setBuddy(edtProcura);
    btnProcura = new TWQButton(QStringLiteral("&Procurar"), QStringLiteral("PESQUISAR"), opcoes);
    btnProcura->setObjectName(QStringLiteral("btnProcura"));
    // Enter outside the grid searches, so Procurar is the default the window shows (and no
    // other button takes that place when the window opens).
    btnProcura->setAutoDefault(false);
    btnProcura->setDefault(true);
    auto* lo = new QHBoxLayout(opcoes);
    lo->addWidget(lbProcura);
    lo->addWidget(cboProcura, 1);
    lo->addWidget(cbProcura);
    lo->addWidget(lbConteudo);
    lo->addWidget(edtProcura, 2);
    lo->addWidget(btnProcura);

    dbgProcura = new TGradePesquisa(this);
    dbgProcura->setObjectName(QStringLiteral("dbgProcura"));
    dbgProcura->setDataSet(cdsProcura);
    dbgProcura->setSortingEnabled(false);
    // Double-click accepts only when there are rows.
    dbgProcura->setOnDblClick([this] { dbgProcuraDblClick(); });
    dbgProcura->modelo()->setEstiloLinha([this](int linha, int papel) -> QVariant {
        // Even record numbers (odd rows from zero) get the band unless selected.
        if (papel != Qt::BackgroundRole || linha % 2 == 0) return {};
        // The current row stays unbanded so its selection colour shows.
        if (dbgProcura->currentIndex().row() == linha) return {};
        return kFaixa;
    });

    auto* rodape = new QWidget(this);
    auto* lbTot = new QLabel(QStringLiteral("Total de Registros:"), rodape);
    edtTotReg = new QLineEdit(rodape);
    edtTotReg->setObjectName(QStringLiteral("edtTotReg"));
    edtTotReg->setReadOnly(true);
    edtTotReg->setFocusPolicy(Qt::NoFocus);
    edtTotReg->setStyleSheet(QStringLiteral("background-color: rgb(252, 254, 235);"));
    edtCodPesquisa = new QLineEdit(rodape);
    edtCodPesquisa->setObjectName(QStringLiteral("edtCodPesquisa"));
    // Hidden carrier of the search code that showEvent reads.
    edtCodPesquisa->setVisible(false);
    btAtualizar = new TWQButton(QStringLiteral("&Atualizar"), QStringLiteral("ATUALIZAR"), rodape);
    btAtualizar->setObjectName(QStringLiteral("btAtualizar"));
    btAtualizar->setToolTip(QStringLiteral("Atualizar cadastro com os dados do sintegra"));
    // Shown at show only for configurations whose first string mentions Fornecedor.
    btAtualizar->setVisible(false);
    // Enter on a focused button presses that button.
    btAtualizar->setAutoDefault(true);
    btnOk = new TWQButton(QStringLiteral("&OK"), QStringLiteral("OK"), rodape);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setAutoDefault(true);
    btnClose = new TWQButton(QStringLiteral("&Fechar"), QStringLiteral("FECHAR"), rodape);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(true);
    auto* lr = new QHBoxLayout(rodape);
    lr->addWidget(lbTot);
    lr->addWidget(edtTotReg);
    lr->addWidget(edtCodPesquisa);
    lr->addStretch(1);
    lr->addWidget(btAtualizar);
    lr->addWidget(btnOk);
    lr->addWidget(btnClose);

    auto* l = new QVBoxLayout(this);
    l->addWidget(opcoes);
    l->addWidget(dbgProcura, 1);
    l->addWidget(rodape);

    connect(btnProcura, &QPushButton::clicked, this, &TfrmFind::btnProcuraClick);
    connect(btAtualizar, &QPushButton::clicked, this, &TfrmFind::btAtualizarClick);
    // Both buttons go through the done override, so the selection and the preferences are handled
    // there.
    connect(btnOk, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(btnClose, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(edtProcura, &QLineEdit::textChanged, this, &TfrmFind::posicionar);
    // The filter drops non-digits while the chosen field is an integer one.
    edtProcura->installEventFilter(this);

    // The main connection, unless a caller gave one; the access search replaces it at show.
    try {
        sqlProcura->setConnection(Sistema()->connPrincipal());
    } catch (const std::exception&) {
        // Without settings there is nothing to search; the first search reports it.
    }
}

void TfrmFind::ConfigurarPesquisa(const TArrStr& configuracao)
{
    // A rejected configuration leaves the combo and the columns as they were.
    if (!m_pesquisa.ConfigurarPesquisa(configuracao)) return;
    for (const TArrFields& f : m_pesquisa.Campos()) {
        cboProcura->addItem(f.Titulo);
        dbgProcura->modelo()->adicionarColuna({f.Campo, f.Titulo});
    }
    const QList<TArrFields>& campos = m_pesquisa.Campos();
    // Column i belongs to field i, since the loop above adds them in this order; a Largura that is
    // not a positive number keeps the default width.
    for (int i = 0; i < campos.size(); ++i) {
        bool ok = false;
        const int largura = campos[i].Largura.toInt(&ok);
        if (ok && largura > 0) dbgProcura->setColumnWidth(i, largura);
    }
    cboProcura->setCurrentIndex(cboProcura->count() > 0 ? 0 : -1);
}

void TfrmFind::DefinirReferencias(const TArrCDS& referencias)
{
    if (referencias != m_referencias) m_referencias = referencias;
}

void TfrmFind::configurarPorCodigo(int codigo)
{
    QStringList filiais;
    // Only codes 15 and 20 pass the user's branches to the lookup.
    if (codigo == 15 || codigo == 20) filiais = Sistema()->FiliaisUsuario();
    const CodigosPesquisa::Definicao d = CodigosPesquisa::Obter(codigo, filiais);
    if (!d.valida) {
        // No such search: a configuration of empty strings and the design caption.
        ConfigurarPesquisa(TArrStr{QString()});
        return;
    }
    setWindowTitle(d.caption);
    ConfigurarPesquisa(d.configuracao);
    // The registration dataset the code names lends its presentation, unless the caller
    // gave its own; the business data modules are owned by the application object.
    if (m_referencias.isEmpty() && !d.referencia.isEmpty() && QCoreApplication::instance())
        if (auto* ref = QCoreApplication::instance()->findChild<db::ClientDataSet*>(d.referencia))
            DefinirReferencias({ref});
    // The access module is created once and the query moves to its login connection; done deletes
    // it.
    if (d.bancoAcesso && !m_dmAcesso) {
        m_dmAcesso = new TdmIbAcesso(this);
        sqlProcura->setConnection(m_dmAcesso->connLogin());
    }
}

void TfrmFind::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Show events from the window system, such as a restore, keep the search as it was.
    if (event->spontaneous()) return;
    edtProcura->clear();
    edtTotReg->clear();
    // Applied before the code's configuration and applied again after the preferences, so
    // IndiceInicial has the final say.
    if (IndiceInicial >= 0 && IndiceInicial < cboProcura->count()) cboProcura->setCurrentIndex(IndiceInicial);
    const QString codigo = edtCodPesquisa->text().trimmed();
    if (!codigo.isEmpty()) {
        bool ok = false;
        const int n = codigo.toInt(&ok);
        // Text that is not a number passes -1.
        configurarPorCodigo(ok ? n : -1);
    }
    lerPreferencias();
    if (IndiceInicial >= 0 && IndiceInicial < cboProcura->count()) cboProcura->setCurrentIndex(IndiceInicial);
    // Opens with the result already loaded.
    if (PesquisarAoMostrar) btnProcuraClick();
    btAtualizar->setVisible(m_pesquisa.Configuracao().value(0).contains(QLatin1String("Fornecedor")));
    edtProcura->setFocus();
}

void TfrmFind::lerPreferencias()
{
    // Per window, named by its caption once the configuration has set it.
    m_preferencias = std::make_unique<PreferenciasPesquisa>(windowTitle());
    const int i = cboProcura->findText(m_preferencias->PesquisaPor());
    // The saved field is applied only while the combo still lists it.
    if (!m_preferencias->PesquisaPor().isEmpty() && i >= 0) cboProcura->setCurrentIndex(i);
    cbProcura->setChecked(m_preferencias->SubProcura());
}

void TfrmFind::gravarPreferencias()
{
    // Writes nothing unless a field is chosen and the choice differs from what was saved.
    if (!m_preferencias || cboProcura->currentIndex() < 0) return;
    if (cboProcura->currentText() == m_preferencias->PesquisaPor() &&
        cbProcura->isChecked() == m_preferencias->SubProcura())
        return;
    try {
        m_preferencias->Gravar(cboProcura->currentText(), cbProcura->isChecked());
    } catch (const std::exception& e) {
        // The window closes all the same; the box says why the choice was not kept.
        Erro(QString::fromUtf8(e.what()));
    }
}

int TfrmFind::indiceSelecionado() const
{
    return cboProcura->currentIndex();
}

void TfrmFind::btnProcuraClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on every way out, exceptions included.
    struct Restaurar
    {
        ~Restaurar() { QApplication::restoreOverrideCursor(); }
    } restaurar;

    cdsProcura->close();
    sqlProcura->close();
    // Copied on each search, so a change between searches takes effect.
    m_pesquisa.ForcarAnd = ForcarAnd;
    const PesquisaFind::Montagem m = m_pesquisa.MontarSQL(indiceSelecionado(), cboProcura->currentText(),
                                                          edtProcura->text(), cbProcura->isChecked());
    // A warning does not stop the search; the statement still runs.
    if (m.aviso == PesquisaFind::Montagem::Aviso::ValorNumerico)
        MessageBoxes::current().information(QCoreApplication::applicationName(), PesquisaFind::kMensagemNumerica);
    else if (m.aviso == PesquisaFind::Montagem::Aviso::DataInvalida)
        Erro(PesquisaFind::kMensagemData);
    m_ultimoSql = m.linhas;
    sqlProcura->setSql(m.linhas);
    TSistema::SalvarSQL(*sqlProcura);
    cdsProcura->open();
    // Field definitions exist only after open, so the presentation is copied now.
    aplicarReferencias();
    dbgProcura->setFocus();
    ajustarLarguras();
    cdsProcura->first();
    // The count is written with the locale's digit grouping.
    edtTotReg->setText(QLocale().toString(cdsProcura->recordCount()));
    dbgProcura->seguirDataSet();
}

void TfrmFind::btAtualizarClick()
{
    // Remembers the current row's first field, searches again, and selects the row with that
    // value. Row 4 from zero becomes RecNo 5; with no match the position is the first row.
    const bool tinha = cdsProcura->active() && !cdsProcura->isEmpty() && cdsProcura->fieldCount() > 0;
    const db::Value chave = tinha ? cdsProcura->field(0).value() : db::Value();
    btnProcuraClick();
    if (!tinha) return;
    for (int linha = 0; linha < cdsProcura->recordCount(); ++linha) {
        if (cdsProcura->value(linha, 0) == chave) {
            cdsProcura->setRecNo(linha + 1);
            dbgProcura->seguirDataSet();
            return;
        }
    }
}

void TfrmFind::aplicarReferencias()
{
    // The registration datasets lend their fields' presentation to the result; the grid
    // titles stay those of the column layout.
    for (db::ClientDataSet* ref : std::as_const(m_referencias)) {
        if (!ref) continue;
        if (!ref->active()) ref->open();
        for (int i = 0; i < cdsProcura->fieldCount(); ++i) {
            // Fields are matched by name; fields the reference lacks keep their own presentation.
            const int r = ref->fieldIndex(cdsProcura->fieldDefs()[i].name);
            if (r < 0) continue;
            db::FieldDef& campo = cdsProcura->fieldDef(i);
            const db::FieldDef& origem = ref->fieldDefs()[r];
            campo.displayLabel = origem.displayLabel;
            campo.displayWidth = origem.displayWidth;
            campo.visible = origem.visible;
            campo.alignment = origem.alignment;
            campo.editMask = origem.editMask;
            campo.displayFormat = origem.displayFormat;
        }
    }
    // The grid reads the presentation again.
    if (!m_referencias.isEmpty()) dbgProcura->setDataSet(cdsProcura);
}

void TfrmFind::ajustarLarguras()
{
    const int caractere = dbgProcura->fontMetrics().averageCharWidth();
    for (int c = 0; c < dbgProcura->modelo()->columnCount(); ++c) {
        const QString campo = dbgProcura->modelo()->nomeCampoDaColuna(c);
        for (const auto& [nome, largura] : largurasFixas())
            if (campo.compare(nome, Qt::CaseInsensitive) == 0) dbgProcura->setColumnWidth(c, largura * caractere);
    }
}

void TfrmFind::posicionar(const QString& texto)
{
    // Positions only while the user types here and there are rows.
    if (!edtProcura->hasFocus() || !cdsProcura->active() || cdsProcura->isEmpty()) return;
    const int i = indiceSelecionado();
    if (i < 0 || i >= m_pesquisa.Campos().size()) return;
    const TArrFields& col = m_pesquisa.Campos()[i];
    // For TIM fields, empty text, exactly four characters or a trailing slash leave the current
    // row where it is.
    if (col.Tipo == QLatin1String("TIM") &&
        (texto.isEmpty() || texto.size() == 4 || texto.endsWith(QLatin1Char('/'))))
        return;
    const int campo = cdsProcura->fieldIndex(col.Campo);
    if (campo < 0) return;
    for (int linha = 0; linha < cdsProcura->recordCount(); ++linha) {
        // First case-insensitive prefix match wins; with none, the row stays put.
        if (cdsProcura->value(linha, campo).asString().startsWith(texto, Qt::CaseInsensitive)) {
            cdsProcura->setRecNo(linha + 1);
            dbgProcura->seguirDataSet();
            return;
        }
    }
}

bool TfrmFind::eventFilter(QObject* objeto, QEvent* event)
{
    if (objeto == edtProcura && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const int i = indiceSelecionado();
        const QString t = k->text();
        // Returning true swallows printable non-digits, the minus sign included; control keys and
        // digits pass.
        if (i >= 0 && i < m_pesquisa.Campos().size() && m_pesquisa.Campos()[i].Tipo == QLatin1String("INT") &&
            !t.isEmpty() && t[0].isPrint() && !(t[0] >= QLatin1Char('0') && t[0] <= QLatin1Char('9')))
            return true;
    }
    return QDialog::eventFilter(objeto, event);
}

void TfrmFind::keyPressEvent(QKeyEvent* event)
{
    // The keypad's Enter is Enter (it only carries the keypad flag).
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (dbgProcura->hasFocus())
            done(QDialog::Accepted);
        else
            btnProcuraClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmFind::dbgProcuraDblClick()
{
    if (cdsProcura->active() && !cdsProcura->isEmpty()) done(QDialog::Accepted);
}

void TfrmFind::done(int resultado)
{
    if (resultado == QDialog::Accepted && cdsProcura->active() && !cdsProcura->isEmpty()) {
        // CodigoNumerico is -1 for a code that is not an integer. Example: " 0042 " gives 42, A1
        // gives -1. With a single field, that field is also the description.
        CodigoSelecionado = cdsProcura->field(0).asString();
        int n = 0;
        CodigoNumerico = TextoSql::Inteiro(CodigoSelecionado.trimmed(), &n) ? n : -1;
        DescricaoSelecionada =
            cdsProcura->fieldCount() > 1 ? cdsProcura->field(1).asString() : cdsProcura->field(0).asString();
    }
    if (m_dmAcesso) {
        // The query is closed before its connection's module is deleted.
        sqlProcura->close();
        delete m_dmAcesso;
    }
    // Saved on every close, accepted or not; the reset makes the next show read the preferences
    // again.
    gravarPreferencias();
    m_preferencias.reset();
    QDialog::done(resultado);
}
