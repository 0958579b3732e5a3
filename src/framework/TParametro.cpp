/*
 * Implements the per-entry helpers of the parameter catalogue: matching a window name or a search
 * text, finding Valor among the options, and the read, audit and write cycle against PARAM through
 * the system services. The audit entry is written in the same transaction as the value.
 */
#include "TParametro.h"

#include "TdmLog.h"
#include "core/TSistema.h"
#include "db/Connection.h"

bool TParametro::PertenceAoFormulario(const QString& nomeFormularioMaiusculo) const
{
    // Names are trimmed after splitting, so "FRMA, FRMB" matches FRMB. The comparison is exact, so
    // the caller must pass the name upper-cased.
    const QStringList nomes = Formularios.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& nome : nomes)
        if (nome.trimmed() == nomeFormularioMaiusculo) return true;
    return false;
}

int TParametro::IndiceOpcaoDoValor() const
{
    const QString valor = Valor.toUpper();
    int indice = -1;
    // The loop has no break, so when options repeat, the last equal one wins.
    for (int i = 0; i < Opcoes.size(); ++i)
        if (Opcoes.at(i).toUpper() == valor) indice = i;
    return indice;
}

bool TParametro::AtendePesquisa(int tipoPesquisa, const QString& texto) const
{
    QString alvo;
    switch (tipoPesquisa) {
    case tpNomeDescricao:
        // Name and description are joined with no separator, so a text spanning the seam also
        // matches. An empty text matches every entry.
        alvo = Nome + Descricao;
        break;
    case tpNome:
        alvo = Nome;
        break;
    case tpDescricao:
        alvo = Descricao;
        break;
    default:
        return false;
    }
    return alvo.toUpper().contains(texto.toUpper());
}

QString TParametro::TextoReferencia() const
{
    return QStringLiteral("Parâmetro Grupo: ") + Grupo + QStringLiteral(" Param: ") + Nome +
           QStringLiteral(" que ") + Descricao;
}

QString TParametro::LerValor()
{
    Valor = Sistema()->LerParametro(Grupo, Nome);
    return Valor;
}

void TParametro::RegistrarAlteracao()
{
    if (Valor == ValorLido) return;
    TSistema* s = Sistema();
    // The group is passed as the audit key and the name as the field, under the table PARAM.
    TdmLog log(nullptr, s->UsuarioLogado(), s->connPrincipal());
    log.GravarLog(Grupo, QStringLiteral("PARAM"), Nome, ValorLido, Valor);
}

void TParametro::GravarValor()
{
    // The audit entry and the value go together: a refused write must not leave behind
    // the record of a change that never happened.
    db::Connection* conexao = Sistema()->connPrincipal();
    const db::TransactionDesc td{};
    // Inside a caller's transaction this method neither commits nor rolls back; the caller's
    // outcome decides both writes.
    const bool propria = !conexao->inTransaction();
    if (propria) conexao->startTransaction(td);
    try {
        RegistrarAlteracao();
        Sistema()->GravarParametro(Grupo, Nome, Valor);
        if (propria) conexao->commit(td);
    } catch (...) {
        if (propria && conexao->inTransaction()) {
            try {
                conexao->rollback(td);
            } catch (...) {
                // The write's own error is the one to report.
            }
        }
        throw;
    }
}
