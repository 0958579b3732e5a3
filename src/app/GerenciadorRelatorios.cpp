#include "GerenciadorRelatorios.h"

#include "core/TSistema.h"
#include "db/ClientDataSet.h"
#include "db/Query.h"
#include "framework/TfMdiChild.h"
#include "reports/TdmFastReport.h"

#include <QDialog>

void GerenciadorRelatorios::Registrar()
{
    TfMdiChild::RegistrarJanela(QStringLiteral("TdmFastReport"), [](TfMdiChild* dono) -> QDialog* {
        Abrir(dono);
        // The runner's own windows were modal and are gone; nothing is left to show.
        return nullptr;
    });
}

std::unique_ptr<db::ClientDataSet> GerenciadorRelatorios::MovimentosDoDia(const QString& entradaSaida)
{
    const QDate hoje = Sistema()->DataServidor().date();
    db::Query q;
    q.setConnection(Sistema()->connPrincipal());
    // The product's and the pattern's descriptions come along for the reports by product.
    q.setSql(QStringList{QStringLiteral("select M.DATA_MV, M.ENTSAI_MV, M.DOCTO_MV, M.PROD_MV, M.PADRON_MV, M.MARCA_MV, M.NUMERACAO_MV,"),
                         QStringLiteral("  M.GRADE_MV, M.FILIAL_MV, M.QTDE_MV, M.CODIGO_CXUNIT_MV, M.USUARIO_MV, P.DESC_PR, PP.DESC_PP"),
                         QStringLiteral("from PROD_ESTOQUE_MOV M"),
                         QStringLiteral("left join PRODUTO P on P.COD_PR = M.PROD_MV"),
                         QStringLiteral("left join PADRONIZ_PRODUTO PP on PP.PROD_PP = M.PROD_MV and PP.PADRONIZ_PP = M.PADRON_MV"),
                         QStringLiteral("where M.ENTSAI_MV = :ENTSAI and M.DATA_MV >= :INICIO and M.DATA_MV < :FIM"),
                         QStringLiteral("order by M.PROD_MV, M.PADRON_MV, M.DATA_MV")});
    q.paramByName(QStringLiteral("ENTSAI")).setAsString(entradaSaida);
    q.paramByName(QStringLiteral("INICIO")).setAsDateTime(QDateTime(hoje, QTime(0, 0)));
    q.paramByName(QStringLiteral("FIM")).setAsDateTime(QDateTime(hoje.addDays(1), QTime(0, 0)));
    q.open();
    const QList<db::FieldDef> campos = q.fieldDefs();
    std::vector<std::vector<db::Value>> linhas;
    for (; !q.eof(); q.next())
        linhas.push_back(q.currentRow());
    q.close();
    auto cds = std::make_unique<db::ClientDataSet>();
    cds->setObjectName(QStringLiteral("cdsMovimentos"));
    cds->setData(campos, std::move(linhas));
    return cds;
}

void GerenciadorRelatorios::Abrir(TfMdiChild* janela)
{
    try {
        const bool entrada = janela->objectName().endsWith(QLatin1String("Ent"));
        std::unique_ptr<db::ClientDataSet> movimentos = MovimentosDoDia(entrada ? QStringLiteral("E") : QStringLiteral("S"));
        TdmFastReport runner(janela);
        runner.setDataSet(movimentos.get());
        runner.Titulo = entrada ? QStringLiteral("ENTRADAS DO DIA NA PRONTA ENTREGA") : QStringLiteral("SAÍDAS DO DIA NA PRONTA ENTREGA");
        runner.Formulario = janela->FormularioReport().isEmpty() ? janela->objectName() : janela->FormularioReport();
        runner.Executar();
    } catch (const std::exception& e) {
        Erro(QString::fromUtf8(e.what()));
    }
}
