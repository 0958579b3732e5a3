/*
 * Runs the report manager of the scanning windows: the day's stock movements of the window's
 * direction are read into a dataset and handed to the report runner. Abrir picks the path from the
 * main connection's database: a remote one is read by a worker with a progress display and
 * "Cancelar", a local one at once on this thread. Both paths share the query LerMovimentos builds,
 * and dataSet turns its rows into the dataset the runner gets.
 */
#include "GerenciadorRelatorios.h"

#include "controls/ProgressoTrabalho.h"
#include "core/ESistemaError.h"
#include "core/TSistema.h"
#include "db/ClientDataSet.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "framework/TfMdiChild.h"
#include "platform/TrabalhoSegundoPlano.h"
#include "reports/TdmFastReport.h"

#include <QDialog>
#include <QPointer>

void GerenciadorRelatorios::Registrar()
{
    TfMdiChild::RegistrarJanela(QStringLiteral("TdmFastReport"), [](TfMdiChild* dono) -> QDialog* {
        Abrir(dono);
        // The runner's own windows were modal and are gone; nothing is left to show.
        return nullptr;
    });
}

db::Query::Rows GerenciadorRelatorios::LerMovimentos(db::Connection& conexao, const QDate& dia, const QString& entradaSaida)
{
    db::Query q;
    q.setConnection(&conexao);
    // The product's and the pattern's descriptions come along for the reports by product.
    q.setSql(QStringList{QStringLiteral("select M.DATA_MV, M.ENTSAI_MV, M.DOCTO_MV, M.PROD_MV, M.PADRON_MV, M.MARCA_MV, M.NUMERACAO_MV,"),
                         QStringLiteral("  M.GRADE_MV, M.FILIAL_MV, M.QTDE_MV, M.CODIGO_CXUNIT_MV, M.USUARIO_MV, P.DESC_PR, PP.DESC_PP"),
                         QStringLiteral("from PROD_ESTOQUE_MOV M"),
                         QStringLiteral("left join PRODUTO P on P.COD_PR = M.PROD_MV"),
                         QStringLiteral("left join PADRONIZ_PRODUTO PP on PP.PROD_PP = M.PROD_MV and PP.PADRONIZ_PP = M.PADRON_MV"),
                         QStringLiteral("where M.ENTSAI_MV = :ENTSAI and M.DATA_MV >= :INICIO and M.DATA_MV < :FIM"),
                         QStringLiteral("order by M.PROD_MV, M.PADRON_MV, M.DATA_MV")});
    q.paramByName(QStringLiteral("ENTSAI")).setAsString(entradaSaida);
    // A half-open day: day D covers D 00:00 up to, but not including, D+1 00:00, so every time
    // within D counts and the next midnight belongs to the next day.
    q.paramByName(QStringLiteral("INICIO")).setAsDateTime(QDateTime(dia, QTime(0, 0)));
    q.paramByName(QStringLiteral("FIM")).setAsDateTime(QDateTime(dia.addDays(1), QTime(0, 0)));
    return q.readAll();
}

std::unique_ptr<db::ClientDataSet> GerenciadorRelatorios::dataSet(db::Query::Rows linhas)
{
    auto cds = std::make_unique<db::ClientDataSet>();
    cds->setObjectName(QStringLiteral("cdsMovimentos"));
    // The rows arrive by value so their values are moved into the dataset rather than copied.
    cds->setData(linhas.fields, std::move(linhas.values));
    return cds;
}

std::unique_ptr<db::ClientDataSet> GerenciadorRelatorios::MovimentosDoDia(const QString& entradaSaida)
{
    // The server's date, not the station's clock, decides which day is read.
    const QDate hoje = Sistema()->DataServidor().date();
    return dataSet(LerMovimentos(*Sistema()->connPrincipal(), hoje, entradaSaida));
}

std::unique_ptr<db::ClientDataSet> GerenciadorRelatorios::MovimentosEmSegundoPlano(QWidget* dono, const QString& entradaSaida)
{
    const db::Connection* principal = Sistema()->connPrincipal();
    if (!principal) throw ESistemaError(QStringLiteral("Conexão principal não criada."));
    // Shared with the worker's lambda, which captures a copy of the pointer and fills the rows;
    // this thread moves them out afterwards.
    auto lidas = std::make_shared<db::Query::Rows>();
    // The window keeps painting, the station keeps taking codes, and "Cancelar" works while
    // the server answers.
    const bool lidasTodas = ProgressoTrabalho::LerNoServidor(
        dono, principal->params(), QStringLiteral("as movimentações do dia"), [=](db::Connection& conexao) {
            // The date comes from the worker's own connection, the one handed to the lambda.
            const QDate hoje = TSistema::DataServidor(&conexao).date();
            // Checked between the two reads, so a cancel made while the date was read stops before
            // the movements are asked for.
            platform::TrabalhoSegundoPlano::PararSeCancelado();
            *lidas = LerMovimentos(conexao, hoje, entradaSaida);
        });
    // A read that did not finish yields null, which Abrir takes as nothing to show.
    if (!lidasTodas) return nullptr;
    return dataSet(std::move(*lidas));
}

void GerenciadorRelatorios::Abrir(TfMdiChild* janela)
{
    try {
        // A window whose object name ends in "Ent" reads kind "E"; every other window reads "S".
        const bool entrada = janela->objectName().endsWith(QLatin1String("Ent"));
        const QString tipo = entrada ? QStringLiteral("E") : QStringLiteral("S");
        // A local file has no link to hang: read at once, with no display over the window.
        std::unique_ptr<db::ClientDataSet> movimentos;
        const db::Connection* principal = Sistema()->connPrincipal();
        if (principal && db::Connection::isRemoteLocation(principal->param(QStringLiteral("Database")))) {
            // The window may close while the read runs; the guard then turns null and the report
            // is dropped.
            QPointer<TfMdiChild> viva(janela);
            movimentos = MovimentosEmSegundoPlano(janela, tipo);
            if (!movimentos || !viva) return;
        } else {
            movimentos = MovimentosDoDia(tipo);
        }
        TdmFastReport runner(janela);
        runner.setDataSet(movimentos.get());
        runner.Titulo = entrada ? QStringLiteral("ENTRADAS DO DIA NA PRONTA ENTREGA") : QStringLiteral("SAÍDAS DO DIA NA PRONTA ENTREGA");
        // An empty FormularioReport falls back to the window's object name.
        runner.Formulario = janela->FormularioReport().isEmpty() ? janela->objectName() : janela->FormularioReport();
        runner.Executar();
    } catch (const platform::ErroCancelado&) {
        // "Cancelar" on the display of a read: the operator knows.
    } catch (const std::exception& e) {
        // Any other error, including one the worker's read rethrows, is shown in an error box
        // instead of leaving the menu entry.
        Erro(QString::fromUtf8(e.what()));
    }
}
