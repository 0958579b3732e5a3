// Report definitions come from the REPORTS table, written by any program of the suite or
// by hand. Loading one may refuse it with an error naming the report, and preparing it
// may refuse a bad expression, but neither may crash or hang; what loads saves and loads
// back to the same text.
#include "FuzzSupport.h"

#include "db/ClientDataSet.h"
#include "reports/DefinicaoRelatorio.h"
#include "reports/ErroRelatorio.h"
#include "reports/FonteClientDataSet.h"
#include "reports/MotorRelatorio.h"

#include <QDateTime>
#include <QGuiApplication>

namespace {

void preencher(db::ClientDataSet& cds)
{
    const auto campo = [](const char* nome, db::FieldType tipo) {
        db::FieldDef f;
        f.name = QLatin1String(nome);
        f.type = tipo;
        return f;
    };
    std::vector<std::vector<db::Value>> linhas;
    for (int i = 0; i < 4; ++i)
        linhas.push_back({db::Value(QStringLiteral("P%1").arg(i / 2)), db::Value(i + 1), db::Value(1.5 * i),
                          db::Value(QDateTime(QDate(2026, 1, 1 + i), QTime(8, 0)))});
    cds.setData({campo("PROD_MV", db::FieldType::String), campo("QTDE_MV", db::FieldType::Integer),
                 campo("PRECO_MV", db::FieldType::Float), campo("DATA_MV", db::FieldType::DateTime)},
                std::move(linhas));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Texts that stretch are measured with the platform's fonts: a GUI application, offscreen.
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char nome[] = "fuzz_report_definition";
        static char* argv[] = {nome, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    static db::ClientDataSet* cds = [] {
        auto* c = new db::ClientDataSet;
        preencher(*c);
        return c;
    }();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    relatorio::DefinicaoRelatorio d;
    try {
        d = relatorio::DefinicaoRelatorio::carregar(bytes, QStringLiteral("fuzz"));
    } catch (const ErroRelatorio& e) {
        FUZZ_EXIGIR(e.message().startsWith(QStringLiteral("Relatório \"fuzz\": ")), e.message());
        return 0;
    }
    const QByteArray salvo = d.salvar();
    const relatorio::DefinicaoRelatorio relida = relatorio::DefinicaoRelatorio::carregar(salvo, QStringLiteral("fuzz"));
    FUZZ_EXIGIR(relida.salvar() == salvo, QString::fromUtf8(salvo));

    relatorio::FonteClientDataSet fonte(QStringLiteral("frxDBDataset1"), cds);
    relatorio::MotorRelatorio motor;
    motor.setDefinicao(d);
    motor.registrarFonte(&fonte);
    try {
        const relatorio::RelatorioPreparado r = motor.preparar();
        for (const auto& p : r.paginas)
            for (const auto& it : p.itens)
                FUZZ_EXIGIR(it.estilo >= 0 && it.estilo < static_cast<int>(r.estilos.size()), QString::fromUtf8(bytes));
    } catch (const ErroRelatorio&) {
    }
    return 0;
}
