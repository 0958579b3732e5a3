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
    q.setSql(QStringList{QStringLiteral("select DATA_MV, ENTSAI_MV, DOCTO_MV, PROD_MV, PADRON_MV, MARCA_MV, NUMERACAO_MV, GRADE_MV,"),
                         QStringLiteral("  FILIAL_MV, QTDE_MV, CODIGO_CXUNIT_MV, USUARIO_MV"),
                         QStringLiteral("from PROD_ESTOQUE_MOV"),
                         QStringLiteral("where ENTSAI_MV = :ENTSAI and DATA_MV >= :INICIO and DATA_MV < :FIM"),
                         QStringLiteral("order by PROD_MV, DATA_MV")});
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
