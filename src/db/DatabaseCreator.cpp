/*
 * Creates, drops and fills Firebird databases through the client's dispatcher. attachOrCreate
 * builds a parameter block with the credentials, the WIN1252 character set and a provider chosen
 * by whether the location is remote. With those it either creates the database (page size, dialect
 * 3, WIN1252 default character set) or attaches to it. create detaches at once and drop attaches
 * and then drops. build creates the database, runs the scripts over a Connection set up from
 * connectionParams, and drops the database again if anything fails.
 */
#include "DatabaseCreator.h"

#include "Connection.h"
#include "FbClient.h"
#include "ScriptRunner.h"
#include "Win1252.h"

#include <ibase.h>

namespace db {

using namespace Firebird;

namespace {

IAttachment* attachOrCreate(const QString& database, const QString& user, const QString& password, int pageSize,
                            bool create)
{
    // The path is passed to the client encoded as WIN1252, the same character set the attachment
    // uses.
    const QByteArray path = Win1252::encode(database);
    const QByteArray u = user.toUtf8(), p = password.toUtf8();
    const bool remote = Connection::isRemoteLocation(database);
    return FbClient::call([&](ThrowStatusWrapper* st) {
        IXpbBuilder* dpb = FbClient::util()->getXpbBuilder(st, IXpbBuilder::DPB, nullptr, 0);
        // The local guard disposes the builder on every exit, including when an insert or the
        // attach throws.
        struct Release
        {
            IXpbBuilder* b;
            ~Release() { b->dispose(); }
        } release{dpb};
        // An empty user or password is left out of the block rather than sent as an empty string.
        if (!u.isEmpty())
            dpb->insertString(st, isc_dpb_user_name, u.constData());
        if (!p.isEmpty())
            dpb->insertString(st, isc_dpb_password, p.constData());
        dpb->insertString(st, isc_dpb_lc_ctype, "WIN1252");
        // A remote location goes through the Remote provider; a plain path opens the file with the
        // embedded Engine12 provider.
        dpb->insertString(st, isc_dpb_config, remote ? "Providers=Remote" : "Providers=Engine12");
        if (create) {
            dpb->insertInt(st, isc_dpb_page_size, pageSize);
            dpb->insertInt(st, isc_dpb_sql_dialect, 3);
            dpb->insertString(st, isc_dpb_set_db_charset, "WIN1252");
            return FbClient::provider()->createDatabase(st, path.constData(), dpb->getBufferLength(st),
                                                        dpb->getBuffer(st));
        }
        return FbClient::provider()->attachDatabase(st, path.constData(), dpb->getBufferLength(st),
                                                    dpb->getBuffer(st));
    });
}

} // namespace

void DatabaseCreator::create(const QString& database, const QString& user, const QString& password, int pageSize)
{
    IAttachment* att = attachOrCreate(database, user, password, pageSize, true);
    // The creating attachment is closed at once; build then attaches again through a Connection.
    FbClient::call([&](ThrowStatusWrapper* st) { att->detach(st); });
}

void DatabaseCreator::drop(const QString& database, const QString& user, const QString& password)
{
    IAttachment* att = attachOrCreate(database, user, password, 0, false);
    // A successful dropDatabase ends the attachment, so the attachment is released here only when
    // dropping fails.
    try {
        FbClient::call([&](ThrowStatusWrapper* st) { att->dropDatabase(st); });
    } catch (...) {
        att->release();
        throw;
    }
}

QStringList DatabaseCreator::connectionParams(const QString& database, const QString& user, const QString& password)
{
    return {QStringLiteral("Database=") + database, QStringLiteral("User_Name=") + user,
            QStringLiteral("Password=") + password, QStringLiteral("SQLDialect=3"), QStringLiteral("BlobSize=-1"),
            QStringLiteral("WaitOnLocks=True")};
}

void DatabaseCreator::build(const QString& database, const QString& user, const QString& password,
                            const QStringList& scripts)
{
    create(database, user, password);
    try {
        Connection conn;
        conn.setParams(connectionParams(database, user, password));
        ScriptRunner runner(conn);
        for (const QString& script : scripts)
            runner.runFile(script);
        conn.close();
    } catch (...) {
        // A failure while dropping is swallowed, so the error from creation or the scripts is the
        // one that propagates.
        try {
            drop(database, user, password);
        } catch (const DatabaseError&) {
        }
        throw;
    }
}

} // namespace db
