/*
 * Provides shared setup for the tax-table tests. ProgressoGravado records every progress call for
 * later assertions. TabelaTipiFixture writes settings that point at a demo database, plus whatever
 * iniExtra adds, logs in MARIA, and creates the global module and the connections. It also offers
 * helpers to write and read files in the table's folder and to dump TABELA_TIPI rows and the audit
 * log.
 */
#pragma once

#include "business/ExibicaoProgresso.h"
#include "business/TdmTabelaTIPI.h"
#include "core/SistemaTestFixture.h"
#include "db/Query.h"
#include "db/Win1252.h"
#include "framework/AuditoriaTestSupport.h"
#include "framework/TDmGlobal.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <memory>
#include <string>
#include <vector>

// A progress display that remembers what it was told.
class ProgressoGravado : public ExibicaoProgresso
{
public:
    void setTexto(const QString& t) override { textos.append(t); }
    void setMaximo(qint64 m) override { maximo = m; }
    void setPosicao(qint64 p) override
    {
        // setPosicao and Avancar both count as events.
        posicao = p;
        ++eventos;
    }
    void Avancar() override
    {
        ++posicao;
        ++eventos;
    }
    void Fechar() override { ++fechado; }

    QStringList textos;
    // -1 means setMaximo was never called.
    qint64 maximo = -1;
    qint64 posicao = 0;
    int eventos = 0;
    // Counts Fechar calls, so tests can check that the display was closed exactly once.
    int fechado = 0;
};

// The demo database, the system services on it with user MARIA, the global module for the
// audit rows, and the program's folder where the tax table's files go.
class TabelaTipiFixture : public SistemaTestFixture
{
protected:
    void SetUp() override
    {
        SistemaTestFixture::SetUp();
        // Subclasses add sections through iniExtra, such as the update server URL in
        // DownloadTabelaTest.
        writeIni(QStringLiteral("[Banco]\nBanco=DevartFireBird\n[Paths]\nDB=%1\n%2")
                     .arg(m_db.location(), iniExtra()));
        Sistema()->setUsuarioLogado(QStringLiteral("MARIA"));
        m_global = std::make_unique<TDmGlobal>();
        Sistema()->CriarConexoes();
        Sistema()->ConfigurarConexoes();
    }
    void TearDown() override
    {
        // The global module is released before the base teardown removes the system services it
        // was created on.
        m_global.reset();
        SistemaTestFixture::TearDown();
    }
    virtual QString iniExtra() const { return {}; }

    QString pasta() const { return TdmTabelaTIPI::PastaTabela(); }
    void gravarArquivo(const QString& nome, const QByteArray& bytes) const
    {
        QDir().mkpath(pasta());
        // The folder and the name are joined with no separator between them, so PastaTabela's
        // result must end in one.
        QFile f(pasta() + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Text written in the files' Windows-1252, lines ended with CRLF.
    static QByteArray cp1252(const QStringList& linhas)
    {
        // A CRLF also follows the last line: {"a", "b"} becomes "a\r\nb\r\n".
        return db::Win1252::encode(linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }
    QByteArray lerArquivo(const QString& nome) const
    {
        QFile f(pasta() + nome);
        // A missing file reads as "<ausente>", so comparisons with expected content fail visibly.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
    }

    // The rows of TABELA_TIPI whose code begins with the prefix, as
    // "CODIGO|TIPO|DESC|DESC_COMPLETA|UN|DESC_UN|ALIQ".
    std::vector<std::string> linhas(const QString& prefixo = {}) const
    {
        db::Query q;
        q.setConnection(Sistema()->connPrincipal());
        q.setSql(QStringLiteral("select CODIGO_TT, TIPO_TT, DESC_TT, DESC_COMPLETA_TT, UN_TRIB_TT, DESC_UN_TRIB_TT, "
                                "ALIQ_RET_TT from TABELA_TIPI where CODIGO_TT starting with :P order by CODIGO_TT"));
        // An empty prefix matches every row, which is what contar relies on.
        q.paramByName(QStringLiteral("P")).setAsString(prefixo);
        q.open();
        std::vector<std::string> r;
        for (; !q.eof(); q.next()) {
            QStringList partes;
            for (int i = 0; i < q.fieldCount(); ++i)
                partes.append(q.field(i).isNull() ? QStringLiteral("<null>") : q.field(i).asString());
            r.push_back(partes.join(QLatin1Char('|')).toStdString());
        }
        return r;
    }
    int contar() const { return static_cast<int>(linhas().size()); }
    std::vector<std::string> log() const { return auditoria_teste::linhasLog(Sistema()->connPrincipal()); }

    testing_support::TestDatabase m_db{testing_support::TestDatabase::Kind::Principal};
    std::unique_ptr<TDmGlobal> m_global;
};
