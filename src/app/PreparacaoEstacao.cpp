/*
 * Preparar sets up a newly installed station from the package's share folder. It does nothing when
 * there is no installed share folder, when the settings folder was chosen, or when Parametros.ini
 * is already there. Otherwise it creates the folders and copies the two settings files through
 * copiar, which rewrites the USER line of Parametros.ini. It then reads the copied settings and
 * builds each local demo database that is missing. The first failure ends the run, with erro set
 * and the lists holding what was already done.
 */
#include "PreparacaoEstacao.h"

#include "core/ConfiguracaoIni.h"
#include "core/IniFile.h"
#include "db/Connection.h"
#include "db/DatabaseCreator.h"
#include "db/DatabaseError.h"
#include "platform/PlatformInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// The demo's access database is named whole in Paths/USER: it is written with the station's
// own data folder, keeping the file's line ends.
QByteArray ajustarUser(QByteArray texto, const QString& pastaDados)
{
    // Splitting on '\n' alone leaves the '\r' of a CRLF line on that line, so it is found and put
    // back after the rewrite.
    QList<QByteArray> linhas = texto.split('\n');
    for (QByteArray& linha : linhas) {
        if (!linha.startsWith("USER="))
            continue;
        const bool cr = linha.endsWith('\r');
        // For example, "USER=acesso.fdb\r" has 16 bytes, so mid(5, 16-5-1 = 10) gives
        // "acesso.fdb".
        QString nome = QString::fromLocal8Bit(linha.mid(5, linha.size() - 5 - (cr ? 1 : 0)));
        // A relative name goes under the data folder's bdados, which Preparar creates; an absolute
        // name is written back unchanged.
        if (!QDir::isAbsolutePath(nome))
            nome = pastaDados + QStringLiteral("/bdados/") + nome;
        linha = "USER=" + nome.toLocal8Bit() + (cr ? "\r" : "");
    }
    return linhas.join('\n');
}

bool copiar(const QString& origem, const QString& destino, const QString& pastaDados, QString& erro)
{
    QFile in(origem);
    if (!in.open(QIODevice::ReadOnly)) {
        erro = QStringLiteral("Não foi possível ler %1: %2").arg(origem, in.errorString());
        return false;
    }
    QByteArray texto = in.readAll();
    // Only Parametros.ini is rewritten; every other file is copied byte for byte.
    if (QFileInfo(origem).fileName() == QLatin1String("Parametros.ini"))
        texto = ajustarUser(texto, pastaDados);
    QSaveFile out(destino);
    // A short write counts as a failure, and QSaveFile replaces the destination only on commit, so
    // a failed copy leaves no partial settings file.
    if (!out.open(QIODevice::WriteOnly) || out.write(texto) != texto.size() || !out.commit()) {
        erro = QStringLiteral("Não foi possível gravar %1: %2").arg(destino, out.errorString());
        return false;
    }
    return true;
}

} // namespace

PreparacaoEstacao::Resultado PreparacaoEstacao::Preparar()
{
    Resultado r;
    const QString share = platform::PlatformInfo::installedShareDir();
    if (share.isEmpty() || platform::PlatformInfo::settingsDirChosen())
        return r;
    const QString pasta = platform::PlatformInfo::settingsDir();
    const QString parametros = pasta + QStringLiteral("/Parametros.ini");
    // An existing Parametros.ini marks the station as prepared, so a second start changes nothing.
    if (QFileInfo::exists(parametros))
        return r;
    const QString dados = platform::PlatformInfo::dataDir();
    if (!QDir().mkpath(pasta) || !QDir().mkpath(dados + QStringLiteral("/bdados"))) {
        r.erro = QStringLiteral("Não foi possível criar as pastas da estação %1 e %2").arg(pasta, dados);
        return r;
    }
    // Gavinet.Ini first: Parametros.ini is the mark of a prepared station.
    for (const QString& nome : {QStringLiteral("Gavinet.Ini"), QStringLiteral("Parametros.ini")}) {
        const QString destino = pasta + QLatin1Char('/') + nome;
        // An existing file is kept as it is, so a Gavinet.Ini left by an interrupted run is not
        // overwritten.
        if (QFileInfo::exists(destino))
            continue;
        // copiar has already filled r.erro, and files copied before the failure stay listed in
        // r.copiados.
        if (!copiar(share + QLatin1Char('/') + nome, destino, dados, r.erro))
            return r;
        r.copiados << destino;
    }

    // The demo databases the copied settings name, each created once.
    const IniFile ini(parametros);
    const QDir sql(share + QStringLiteral("/sql"));
    // The SYSDBA password comes from the Banco CHAVE key through senhaDaChave, with "1" used when
    // the key is absent.
    const QString senha = ConfiguracaoIni::senhaDaChave(ini.readString(QStringLiteral("Banco"), QStringLiteral("CHAVE"),
                                                                       QStringLiteral("1")));
    struct Banco
    {
        QString caminho;
        QStringList scripts;
    };
    // DB is resolved against the data folder, while USER is used as written because ajustarUser
    // already made it absolute; each database gets its schema script and then its demo script.
    const QList<Banco> bancos{
        {ConfiguracaoIni::resolverCaminhoMono(ini.readString(QStringLiteral("Paths"), QStringLiteral("DB"), QString()), dados),
         {sql.filePath(QStringLiteral("principal.sql")), sql.filePath(QStringLiteral("principal_demo.sql"))}},
        {ini.readString(QStringLiteral("Paths"), QStringLiteral("USER"), QString()),
         {sql.filePath(QStringLiteral("acesso.sql")), sql.filePath(QStringLiteral("acesso_demo.sql"))}}};
    for (const Banco& b : bancos) {
        // Only a database that is named, not remote, inside the station's data folder and not yet
        // existing gets created.
        if (b.caminho.isEmpty() || db::Connection::isRemoteLocation(b.caminho) || !b.caminho.startsWith(dados) ||
            QFileInfo::exists(b.caminho))
            continue;
        try {
            db::DatabaseCreator::build(b.caminho, QStringLiteral("SYSDBA"), senha, b.scripts);
            r.bancos << b.caminho;
        } catch (const db::DatabaseError& e) {
            r.erro = QStringLiteral("O banco de demonstração %1 não pôde ser criado: %2").arg(b.caminho, e.message());
            return r;
        }
    }
    return r;
}
