/*
 * Supplies the defaults behind the e-mail window's dialog seams: three recipient pickers built on
 * lookup windows, two input boxes, and the file and colour dialogs. Each picker runs its lookup
 * modally and, once accepted, reads the address from the current row of that window's dataset. The
 * client picker falls back to a query by client code when the grid's data has no address column.
 * Restaurar() assigns every seam, and a namespace-scope initializer calls it once during static
 * initialization.
 */
#include "DialogosEmail.h"

#include "core/TSistema.h"
#include "db/ClientDataSet.h"
#include "db/DatabaseError.h"
#include "db/Query.h"
#include "framework/TDmGlobal.h"
#include "framework/TWQConfigPesq.h"
#include "lookup/ClassesJanela.h"
#include "lookup/TGradePesquisa.h"
#include "lookup/TfrmFind.h"
#include "lookup/TfrmPesquisaPadrao.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QStringList>
#include <memory>

namespace {

// The value of a field of the dataset's current row; empty without a row or the field.
QString campoAtual(db::ClientDataSet* ds, const QString& campo)
{
    // Returns empty when there is no dataset, it is closed or empty, or the field is absent;
    // otherwise the value trimmed.
    if (!ds || !ds->active() || ds->isEmpty()) return {};
    const int i = ds->fieldIndex(campo);
    return i < 0 ? QString() : ds->field(i).asString().trimmed();
}

// The client lookup the search registry names for clients, taking the chosen client's
// address. The lookup lists no addresses, so it is read by the chosen code.
QString selecionarCliente(QWidget* dono)
{
    // These values apply when the search registry has no client entry; a registry entry replaces
    // all four.
    TFormPesquisa entrada{tpCliente, QStringLiteral("TfrmFindCliente"), QStringLiteral("dbgProcura"),
                          QStringLiteral("COD_CL")};
    if (TDmGlobal* dm = DmGlobal(); dm && dm->wqConfigPesquisa())
        if (const std::optional<TFormPesquisa> e = dm->wqConfigPesquisa()->Localizar(tpCliente)) entrada = *e;
    // The window is created by its registered class name; an unregistered name gives null and only
    // a warning.
    std::unique_ptr<QDialog> janela(ClassesJanela::Criar(entrada.ClasseForm, dono));
    if (!janela) {
        Alerta(QStringLiteral("A pesquisa de clientes não está disponível nesta instalação."));
        return {};
    }
    auto* grade = janela->findChild<TGradePesquisa*>(entrada.NomeGrid);
    // The grid is looked up by name before the window runs; if there is no such grid, or the user
    // cancels, the result is empty.
    if (!grade || janela->exec() != QDialog::Accepted) return {};
    db::ClientDataSet* ds = grade->dataSet();
    // If the lookup's result already holds EMAIL_CL, it is read directly and no query is run.
    if (ds && ds->fieldIndex(QStringLiteral("EMAIL_CL")) >= 0) return campoAtual(ds, QStringLiteral("EMAIL_CL"));
    bool numero = false;
    const qint64 codigo = campoAtual(ds, entrada.CampoChave).toLongLong(&numero);
    // An empty or non-numeric key yields empty without touching the database.
    if (!numero) return {};
    try {
        db::Query q;
        q.setConnection(Sistema()->connPrincipal());
        q.setSql(QStringLiteral("select EMAIL_CL from CLIENTE where COD_CL = :COD_CL"));
        q.paramByName(QStringLiteral("COD_CL")).setAsLargeInt(codigo);
        q.open();
        // No client with that code gives an empty address.
        return q.eof() ? QString() : q.field(0).asString().trimmed();
    } catch (const db::DatabaseError& e) {
        Erro(e.message());
        return {};
    }
}

QString selecionarFornecedor(QWidget* dono)
{
    TfrmFind janela(dono);
    janela.setWindowTitle(QStringLiteral("Procura por Fornecedor"));
    // The configuration is the column spec followed by the statement lines.
    TArrStr configuracao{DialogosEmail::kColunasFornecedor};
    configuracao += DialogosEmail::kSqlFornecedor;
    janela.ConfigurarPesquisa(configuracao);
    if (janela.exec() != QDialog::Accepted) return {};
    // Reads E_MAIL from the row that is current when the window closes.
    return campoAtual(janela.cdsProcura, QStringLiteral("E_MAIL"));
}

QString selecionarRepresentante(QWidget* dono)
{
    TfrmPesquisaPadrao janela(dono);
    janela.TituloJanela = QStringLiteral("Pesquisa por Representante");
    PesquisaPadrao& p = janela.Pesquisa();
    p.Campos = {{QStringLiteral("NOME_RE"), QStringLiteral("Nome")},
                {QStringLiteral("FANTASIA_RE"), QStringLiteral("Fantasia")},
                {QStringLiteral("EMAIL_RE"), QStringLiteral("EMAIL")},
                {QStringLiteral("COD_RE"), QStringLiteral("Código"), false, true, 10}};
    // value() gives an empty line if an index is missing from the list.
    p.LinhasSelect = {DialogosEmail::kSqlRepresentante.value(0)};
    p.LinhasFrom = {DialogosEmail::kSqlRepresentante.value(1)};
    p.LinhasOrdem = {DialogosEmail::kSqlRepresentante.value(2)};
    // The window can be Accepted with no code chosen, because OK with no usable row accepts
    // without setting codes; that case returns empty.
    if (janela.exec() != QDialog::Accepted || janela.CodigosSelecionados.trimmed().isEmpty()) return {};
    return campoAtual(janela.cdsPesquisa, QStringLiteral("EMAIL_RE"));
}

QString texto(QWidget* dono, const QString& titulo, const QString& rotulo)
{
    QInputDialog dialogo(dono);
    dialogo.setWindowTitle(titulo);
    dialogo.setLabelText(rotulo);
    dialogo.setCancelButtonText(QStringLiteral("Cancelar"));
    // Cancelling gives an empty text.
    return dialogo.exec() == QDialog::Accepted ? dialogo.textValue() : QString();
}

} // namespace

const QString DialogosEmail::kColunasFornecedor =
    QStringLiteral("Código[codigo:INT]=Fornecedor[nome:STR]=Email[E_MAIL:STR]=");
const QStringList DialogosEmail::kSqlFornecedor{QStringLiteral("SELECT Codigo, NOME, E_MAIL"),
                                                QStringLiteral("FROM Fornecedor")};
const QStringList DialogosEmail::kSqlRepresentante{
    QStringLiteral("SELECT distinct nome_RE, FANTASIA_RE, EMAIL_RE, cod_RE"),
    QStringLiteral("FROM Representante"), QStringLiteral("order by NOME_RE")};

// The seams are defined here, before the initializer below, so they are already constructed when
// Restaurar() assigns them.
DialogosEmail::Seletor DialogosEmail::SelecionarCliente;
DialogosEmail::Seletor DialogosEmail::SelecionarFornecedor;
DialogosEmail::Seletor DialogosEmail::SelecionarRepresentante;
DialogosEmail::Seletor DialogosEmail::DigitarEmail;
DialogosEmail::Seletor DialogosEmail::EscolherAnexo;
DialogosEmail::Seletor DialogosEmail::EscolherImagem;
DialogosEmail::Seletor DialogosEmail::DigitarLink;
std::function<QColor(QWidget*, const QColor&)> DialogosEmail::EscolherCor;

namespace {
// The defaults are in place before the first window opens.
const bool kIniciado = (DialogosEmail::Restaurar(), true);
} // namespace

// Every seam is reassigned, so calling this after a test replaced any of them brings back all the
// defaults.
void DialogosEmail::Restaurar()
{
    SelecionarCliente = selecionarCliente;
    SelecionarFornecedor = selecionarFornecedor;
    SelecionarRepresentante = selecionarRepresentante;
    DigitarEmail = [](QWidget* dono) {
        return texto(dono, QStringLiteral("Digite o Email"), QStringLiteral("Email"));
    };
    DigitarLink = [](QWidget* dono) {
        return texto(dono, QStringLiteral("Hiperlink"), QStringLiteral("Endereço"));
    };
    // QFileDialog returns an empty path when cancelled.
    EscolherAnexo = [](QWidget* dono) { return QFileDialog::getOpenFileName(dono, QStringLiteral("Anexo")); };
    EscolherImagem = [](QWidget* dono) {
        return QFileDialog::getOpenFileName(dono, QStringLiteral("Inserir Imagem"), QString(),
                                            QStringLiteral("Imagens (*.png *.jpg *.jpeg *.gif *.bmp)"));
    };
    EscolherCor = [](QWidget* dono, const QColor& atual) {
        // QColorDialog returns an invalid colour when cancelled, which callers can test with
        // isValid().
        return QColorDialog::getColor(atual, dono, QStringLiteral("Selecione a cor para o Texto"));
    };
}
