// What the layer promises on both databases: the same cells for the same stored values, '?'
// placeholders bound by position whatever the text around them holds, nested transactions that
// give row sets back their pending rows, UpdateBatch and its conflicts, keyset row sets, and
// the same error numbers for the same kind of failure. Each case runs on an SQLite file and,
// when CAUSALI_TEST_PG names a server database, on PostgreSQL.

#include "ado/command.h"
#include "ado/connection.h"
#include "ado/pg_sql.h"
#include "ado/recordset.h"
#include "ado/vb.h"

#include "ado/scratch_db.h"
#include "support/backend_db.h"

#include <sqlite3.h>

using namespace ado;
using adotest::errorOf;
using testsupport::BackendTest;

namespace {

const char *const kSchema = R"(
CREATE TABLE item(code VARCHAR(4) PRIMARY KEY, qty INTEGER, note VARCHAR(20),
                  stamp INTEGER DEFAULT 7, "q?" VARCHAR(10));
INSERT INTO item (code, qty, note, "q?") VALUES ('A', 1, 'uno', 'x?'), ('B', 2, 'due?', NULL),
                                                ('C', 3, NULL, NULL);
CREATE TABLE typed(id INTEGER PRIMARY KEY, big BIGINT, small SMALLINT, price NUMERIC(9, 2),
                   whole NUMERIC(18, 0), rate DOUBLE PRECISION, code CHAR(4), name VARCHAR(20),
                   body TEXT, day DATE, at TIMESTAMP, flag BOOLEAN, data BYTEA);
INSERT INTO typed (id, big, small, price, whole, rate, code, name, body, day, at, flag)
VALUES (1, 9000000000, 7, 2.50, 40, 0.25, 'AB', 'nome ', 'testo', '2024-01-31',
        '2024-01-31 10:20:30', TRUE);
INSERT INTO typed (id, price) VALUES (2, NULL), (3, 4.00);
CREATE TABLE lot(n INTEGER PRIMARY KEY, label VARCHAR(10));
INSERT INTO lot (n, label) VALUES (1, 'L1'), (2, 'L2'), (3, 'L3'), (4, 'L4'), (5, 'L5'),
                                  (6, 'L6'), (7, 'L7'), (8, 'L8'), (9, 'L9'), (10, 'L10')
)";

class BackendSuite : public BackendTest
{
protected:
    const char *schema() const override { return kSchema; }

    void open(Recordset &rs, const char *sql)
    {
        rs.Open(QString::fromUtf8(sql), &conn, adOpenStatic, adLockBatchOptimistic, adCmdText);
    }
    static QVariant value(Recordset &rs, const char *field)
    {
        return rs.Fields(QString::fromUtf8(field)).Value();
    }
    static void set(Recordset &rs, const char *field, const QVariant &v)
    {
        rs.Fields(QString::fromUtf8(field)).setValue(v);
    }
    // The statement that makes this connection give up waiting for a lock after a moment.
    void shortenLockWait()
    {
        if (onServer())
            conn.Execute(QStringLiteral("SELECT set_config('lock_timeout', '200', false)"));
        else
            sqlite3_busy_timeout(conn.handle(), 50);
    }
    const char *beginWrite() const { return onServer() ? "BEGIN" : "BEGIN IMMEDIATE"; }
};

// What the tests read without the layer is the same text on both backends: decimals without
// their scale's zeros, fixed-length texts without the blanks the server pads them with (a
// variable-length one keeps its own), booleans as 1 and 0; from another connection and from
// the layer's own session (where the temporary tables are).
TEST_P(BackendSuite, RawReadsGiveTheSameTextsOnBothBackends)
{
    const char *sql = "SELECT price, whole, code, flag, name FROM typed ORDER BY id";
    const QStringList expected{"2.5|40|AB|1|nome ", "NULL|NULL|NULL|NULL|NULL",
                               "4|NULL|NULL|NULL|NULL"};
    EXPECT_EQ(db->rows(sql), expected);
    conn.Execute(QStringLiteral("CREATE TABLE #seen (code CHAR(4), n NUMERIC(9, 2))"));
    testsupport::execRaw(conn, QStringLiteral("INSERT INTO \"#seen\" VALUES ('X', 1.50)"));
    EXPECT_EQ(testsupport::joinedRows(testsupport::queryRows(conn, QString::fromUtf8(sql))),
              expected);
    EXPECT_EQ(testsupport::queryRows(conn, QStringLiteral("SELECT code, n FROM \"#seen\"")),
              (testsupport::Rows{{"X", "1.5"}}));
}

// '?' inside string literals and quoted identifiers is text: only the real placeholders bind,
// in order, and the literals reach the database unchanged.
TEST_P(BackendSuite, PlaceholdersSkipQuestionMarksInLiteralsAndNames)
{
    Command insert;
    insert.setActiveConnection(&conn);
    insert.setCommandText(QStringLiteral(
        "INSERT INTO item (code, qty, note, \"q?\") VALUES (?, ?, 'perché? ''sì?''', ?)"));
    insert.Execute(nullptr, {QStringLiteral("D"), 4, QStringLiteral("y?")});
    EXPECT_EQ(db->rows("SELECT code, qty, note, \"q?\" FROM item WHERE code = 'D'"),
              QStringList{"D|4|perché? 'sì?'|y?"});

    Command select;
    select.setActiveConnection(&conn);
    select.setCommandText(QStringLiteral(
        "SELECT code, \"q?\" FROM item WHERE note = 'due?' OR code = ? ORDER BY code"));
    auto rs = select.Execute(nullptr, {QStringLiteral("A")});
    EXPECT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(value(*rs, "q?").toString(), QStringLiteral("x?"));
    rs->MoveNext();
    EXPECT_EQ(value(*rs, "code").toString(), QStringLiteral("B"));

    // Requery runs the text with the values written in: a quote in a value stays quoted.
    select.setCommandText(QStringLiteral("SELECT code FROM item WHERE note = ? OR code = ?"));
    auto reread = select.Execute(nullptr, {QStringLiteral("l'uno?"), QStringLiteral("C")});
    EXPECT_EQ(reread->RecordCount(), 1);
    db->exec("UPDATE item SET note = 'l''uno?' WHERE code = 'A'");
    reread->Requery();
    EXPECT_EQ(reread->RecordCount(), 2);
}

// The same stored values give the same cells: integers (booleans too) as whole numbers,
// numeric as whole when it is, reals, text without the padding of fixed-length columns,
// dates as ISO text, bytes as bytes, NULL as Null; and values given to fields take the type
// the column declares.
TEST_P(BackendSuite, ValuesReadAsTheSameTypes)
{
    Command blob;
    blob.setActiveConnection(&conn);
    blob.setCommandText(QStringLiteral("UPDATE typed SET data = ? WHERE id = 1"));
    const QByteArray bytes("\x00\x01\xff'?", 5);
    blob.Execute(nullptr, {QVariant(bytes)});

    Recordset rs;
    open(rs, "SELECT id, big, small, price, whole, rate, code, name, body, day, at, flag, data "
             "FROM typed ORDER BY id");
    ASSERT_EQ(rs.RecordCount(), 3);
    const auto is = [](const QVariant &v, QMetaType::Type type, const QVariant &expected) {
        return v.typeId() == int(type) && v == expected;
    };
    EXPECT_TRUE(is(value(rs, "big"), QMetaType::LongLong, qlonglong(9000000000)));
    EXPECT_TRUE(is(value(rs, "small"), QMetaType::LongLong, qlonglong(7)));
    EXPECT_TRUE(is(value(rs, "price"), QMetaType::Double, 2.5));
    EXPECT_TRUE(is(value(rs, "whole"), QMetaType::LongLong, qlonglong(40)));
    EXPECT_TRUE(is(value(rs, "rate"), QMetaType::Double, 0.25));
    EXPECT_EQ(value(rs, "code").toString(), QStringLiteral("AB"));
    EXPECT_EQ(value(rs, "name").toString(), QStringLiteral("nome "));
    EXPECT_EQ(value(rs, "body").toString(), QStringLiteral("testo"));
    EXPECT_EQ(value(rs, "day").toString(), QStringLiteral("2024-01-31"));
    EXPECT_EQ(value(rs, "at").toString(), QStringLiteral("2024-01-31 10:20:30"));
    EXPECT_TRUE(is(value(rs, "flag"), QMetaType::LongLong, qlonglong(1)));
    EXPECT_TRUE(is(value(rs, "data"), QMetaType::QByteArray, bytes));

    set(rs, "whole", QStringLiteral("12"));
    EXPECT_TRUE(is(value(rs, "whole"), QMetaType::LongLong, qlonglong(12)));
    set(rs, "rate", 3);
    EXPECT_TRUE(is(value(rs, "rate"), QMetaType::Double, 3.0));
    set(rs, "name", 5);
    EXPECT_TRUE(is(value(rs, "name"), QMetaType::QString, QStringLiteral("5")));
    EXPECT_EQ(errorOf([&] { set(rs, "small", QStringLiteral("due")); }).number(),
              adErrTypeMismatch);

    rs.MoveNext();
    for (const char *field : {"big", "price", "rate", "code", "day", "flag", "data"})
        EXPECT_TRUE(isNull(value(rs, field))) << field;
    rs.MoveNext();
    EXPECT_TRUE(is(value(rs, "price"), QMetaType::LongLong, qlonglong(4)));
}

// Inner transactions are savepoints: rolling one back undoes its writes in the database and
// gives the row sets written in it their pending rows back; the outer level goes on and
// commits what it wrote itself.
TEST_P(BackendSuite, NestedTransactionsRollBackTheirOwnWritesAndRows)
{
    Recordset rs;
    open(rs, "SELECT code, qty FROM item ORDER BY code");
    EXPECT_EQ(conn.BeginTrans(), 1);
    set(rs, "qty", 10);
    rs.UpdateBatch();
    EXPECT_EQ(conn.BeginTrans(), 2);
    rs.MoveNext();
    set(rs, "qty", 20);
    rs.UpdateBatch();
    EXPECT_EQ(conn.BeginTrans(), 3);
    conn.Execute(QStringLiteral("DELETE FROM item WHERE code = 'C'"));
    conn.CommitTrans();   // into level 2
    conn.RollbackTrans(); // level 2 and what level 3 gave it

    EXPECT_EQ(conn.transactionLevel(), 1);
    EXPECT_EQ(rs.Status(), adRecModified) << "the row written at level 2 is pending again";
    EXPECT_EQ(value(rs, "qty").toLongLong(), 20);
    auto seen = conn.Execute(QStringLiteral("SELECT qty FROM item ORDER BY code"));
    EXPECT_EQ(seen->RecordCount(), 3);
    seen->MoveNext();
    EXPECT_EQ(value(*seen, "qty").toLongLong(), 2);

    rs.UpdateBatch(); // again, at level 1
    conn.CommitTrans();
    EXPECT_EQ(db->rows("SELECT code, qty FROM item ORDER BY code"),
              (QStringList{"A|10", "B|20", "C|3"}));
}

// UpdateBatch writes changes, deletes and inserts (reading back what the database gave the
// new row), and a row another program changed meanwhile is a conflict that stays pending while
// the others are written.
TEST_P(BackendSuite, UpdateBatchWritesBackAndLeavesConflictsPending)
{
    Recordset rs;
    open(rs, "SELECT code, qty, note, stamp FROM item ORDER BY code");
    set(rs, "qty", 11); // A
    rs.MoveNext();
    rs.Delete(); // B
    rs.MoveNext();
    set(rs, "note", QStringLiteral("mia")); // C, changed meanwhile by another
    rs.AddNew();
    set(rs, "code", QStringLiteral("N"));
    set(rs, "qty", 5);
    rs.Update();
    db->exec("UPDATE item SET note = 'altrui' WHERE code = 'C'");

    rs.UpdateBatch();
    EXPECT_EQ(db->rows("SELECT code, qty, note, stamp FROM item ORDER BY code"),
              (QStringList{"A|11|uno|7", "C|3|altrui|7", "N|5|NULL|7"}));
    ASSERT_EQ(conn.Errors().size(), 1u);
    EXPECT_EQ(conn.Errors().front().number, adErrRowNotFound);
    EXPECT_EQ(value(rs, "stamp").toLongLong(), 7) << "the default comes back into the row";
    rs.setFilter(QVariant(int(adFilterConflictingRecords)));
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(value(rs, "code").toString(), QStringLiteral("C"));
    EXPECT_EQ(rs.Status() & adRecModified, adRecModified);

    // A NULL original locates its row: the comparison is NULL-safe.
    Recordset nulls;
    open(nulls, "SELECT code, \"q?\" FROM item WHERE code = 'N'");
    set(nulls, "q?", QStringLiteral("z"));
    nulls.UpdateBatch();
    EXPECT_EQ(db->rows("SELECT \"q?\" FROM item WHERE code = 'N'"), QStringList{"z"});
}

// A trigger that runs after the insert and changes the new row: the row set shows what it
// wrote (on a server the changed row is no longer where the insert put it).
TEST_P(BackendSuite, AnInsertReadsBackWhatATriggerChangedAfterIt)
{
    db->exec(onServer()
                 ? "CREATE FUNCTION item_stamp() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                   "UPDATE item SET stamp = 99 WHERE code = NEW.code; RETURN NULL; END $$; "
                   "CREATE TRIGGER item_stamp AFTER INSERT ON item FOR EACH ROW "
                   "EXECUTE FUNCTION item_stamp()"
                 : "CREATE TRIGGER item_stamp AFTER INSERT ON item BEGIN "
                   "UPDATE item SET stamp = 99 WHERE code = NEW.code; END");
    Recordset rs;
    open(rs, "SELECT code, qty, stamp FROM item ORDER BY code");
    rs.AddNew();
    set(rs, "code", QStringLiteral("T"));
    rs.Update();
    rs.UpdateBatch();
    EXPECT_EQ(value(rs, "stamp").toLongLong(), 99);
    EXPECT_EQ(rs.Fields(QStringLiteral("stamp")).OriginalValue().toLongLong(), 99);
}

// A keyset row set reads its keys at Open and a row's values when first asked for; edits are
// written by key; the statements run are the same on both databases.
TEST_P(BackendSuite, KeysetReadsValuesWhenNeeded)
{
    Recordset rs;
    rs.setCursorLocation(adUseServer);
    const quint64 before = conn.statementsRun();
    rs.Open(QStringLiteral("SELECT n, label FROM lot"), &conn, adOpenKeyset, adLockBatchOptimistic,
            adCmdText);
    EXPECT_EQ(rs.RecordCount(), 10);
    rs.setSort(QStringLiteral("n DESC"));
    rs.MoveFirst();
    EXPECT_EQ(value(rs, "n").toLongLong(), 10);
    const quint64 afterKeys = conn.statementsRun();
    EXPECT_EQ(afterKeys - before, 1u) << "only the keys were read";
    EXPECT_EQ(value(rs, "label").toString(), QStringLiteral("L10"));
    EXPECT_EQ(conn.statementsRun(), afterKeys + 1);

    set(rs, "label", QStringLiteral("dieci"));
    rs.UpdateBatch();
    EXPECT_EQ(db->rows("SELECT label FROM lot WHERE n = 10"), QStringList{"dieci"});
    db->exec("DELETE FROM lot WHERE n = 3");
    rs.Find(QStringLiteral("n = 3"));
    ASSERT_FALSE(rs.isEOF());
    EXPECT_TRUE(isNull(value(rs, "label")));
}

// The same kind of failure raises the same number on both databases: a duplicate key and a
// missing required value are statement errors of class 23; a row another program keeps
// locked past the wait is a provider failure that leaves the connection usable.
TEST_P(BackendSuite, FailuresRaiseTheSameNumbers)
{
    const RuntimeError duplicate = errorOf(
        [&] { conn.Execute(QStringLiteral("INSERT INTO item (code, qty) VALUES ('A', 9)")); });
    EXPECT_EQ(duplicate.number(), adErrSqlError);
    ASSERT_EQ(conn.Errors().size(), 1u);
    EXPECT_TRUE(conn.Errors().front().sqlState.startsWith(QLatin1String("23")));
    EXPECT_NE(conn.Errors().front().nativeError, 0);
    EXPECT_TRUE(adotest::mentions(duplicate, QStringLiteral("INSERT INTO item")));

    const RuntimeError bad = errorOf(
        [&] { conn.Execute(QStringLiteral("SELECT nothere FROM item")); });
    EXPECT_EQ(bad.number(), adErrSqlError);
    EXPECT_TRUE(conn.Errors().front().sqlState.startsWith(QLatin1String("42")));

    shortenLockWait();
    const auto other = db->other();
    other->exec(beginWrite());
    other->exec("UPDATE item SET qty = 0 WHERE code = 'A'");
    const RuntimeError locked = errorOf(
        [&] { conn.Execute(QStringLiteral("UPDATE item SET qty = 5 WHERE code = 'A'")); });
    EXPECT_EQ(locked.number(), adErrProviderFailed);
    if (onServer())
        EXPECT_EQ(conn.Errors().front().sqlState, QStringLiteral("55P03"));
    else
        EXPECT_EQ(conn.Errors().front().nativeError & 0xff, SQLITE_BUSY);
    other->exec("ROLLBACK");
    conn.Execute(QStringLiteral("UPDATE item SET qty = 5 WHERE code = 'A'"));
    EXPECT_EQ(db->rows("SELECT qty FROM item WHERE code = 'A'"), QStringList{"5"});
}

// A statement that fails inside a transaction: on a file the transaction goes on; on a server
// it can only be rolled back, and the connection says so instead of letting the next
// statement fail with a message of its own. Either way RollbackTrans leaves nothing behind.
TEST_P(BackendSuite, AFailedStatementInATransactionIsRolledBackCleanly)
{
    conn.BeginTrans();
    conn.Execute(QStringLiteral("UPDATE item SET qty = 100 WHERE code = 'B'"));
    errorOf([&] { conn.Execute(QStringLiteral("INSERT INTO item (code) VALUES ('A')")); });
    if (onServer()) {
        EXPECT_EQ(errorOf([&] { conn.Execute(QStringLiteral("SELECT 1")); }).number(),
                  adErrProviderFailed);
    }
    conn.RollbackTrans();
    EXPECT_EQ(conn.transactionLevel(), 0);
    EXPECT_EQ(db->rows("SELECT qty FROM item WHERE code = 'B'"), QStringList{"2"});
    conn.Execute(QStringLiteral("UPDATE item SET qty = 200 WHERE code = 'B'"));
    EXPECT_EQ(db->rows("SELECT qty FROM item WHERE code = 'B'"), QStringList{"200"});
}

// Statements run and prepared are counted alike on both databases; on a server every message
// answered is a round trip: a prepared command is prepared with its first run, then costs one
// a run.
TEST_P(BackendSuite, RoundTripsOfAPreparedCommand)
{
    Command insert;
    insert.setActiveConnection(&conn);
    insert.setPrepared(true);
    insert.setCommandText(QStringLiteral("INSERT INTO lot (n, label) VALUES (?, 'x')"));
    const quint64 trips = conn.roundTrips();
    const quint64 runs = conn.statementsRun();
    const quint64 prepared = conn.statementsPrepared();
    for (int n = 11; n <= 13; ++n)
        insert.Execute(nullptr, {n}, adCmdText | adExecuteNoRecords);
    EXPECT_EQ(conn.statementsRun() - runs, 3u);
    EXPECT_EQ(conn.statementsPrepared() - prepared, 1u);
    EXPECT_EQ(conn.roundTrips() - trips, onServer() ? 3u : 0u);
    EXPECT_EQ(db->rows("SELECT count(*) FROM lot"), QStringList{"13"});
}

// Statements queued in a transaction (adAsyncExecute) are in place for the next read and for
// the commit; on a server the transaction, its writes and the read cost one round trip, the
// commit another.
TEST_P(BackendSuite, QueuedStatementsAreSeenByTheNextReadAndKeptByTheCommit)
{
    const long queued = adCmdText | adExecuteNoRecords | adAsyncExecute;
    const quint64 trips = conn.roundTrips();
    conn.BeginTrans();
    conn.Execute(QStringLiteral("UPDATE item SET qty = 10 WHERE code = 'A'"), nullptr, queued);
    conn.Execute(QStringLiteral("DELETE FROM item WHERE code = 'B'"), nullptr, queued);
    conn.Execute(QStringLiteral("UPDATE item SET note = ? WHERE code = 'A'"), nullptr, queued);
    auto rows = conn.Execute(QStringLiteral("SELECT SUM(qty), COUNT(*) FROM item"));
    EXPECT_EQ(rows->Fields(0).Value().toInt(), 13);
    EXPECT_EQ(rows->Fields(1).Value().toInt(), 2);
    conn.CommitTrans();
    EXPECT_EQ(conn.roundTrips() - trips, onServer() ? 2u : 0u);
    // The unbound placeholder wrote NULL, as an unbound one of a prepared statement does.
    EXPECT_EQ(db->rows("SELECT code, qty, note FROM item ORDER BY code"),
              (QStringList{"A|10|NULL", "C|3|NULL"}));
    // Asking for the rows changed, or outside a transaction, the statement runs at once.
    QVariant affected;
    conn.Execute(QStringLiteral("UPDATE item SET qty = 1"), &affected, queued);
    EXPECT_EQ(affected.toInt(), 2);
    EXPECT_EQ(errorOf([&] {
                  conn.Execute(QStringLiteral("INSERT INTO item (code) VALUES ('A')"), nullptr,
                               queued);
              }).number(),
              adErrSqlError);
    // Rows to give cannot wait: adAsyncExecute goes only with adExecuteNoRecords.
    conn.BeginTrans();
    EXPECT_EQ(errorOf([&] {
                  conn.Execute(QStringLiteral("SELECT qty FROM item"), nullptr,
                               adCmdText | adAsyncExecute);
              }).number(),
              adErrInvalidArgument);
    conn.RollbackTrans();
}

// A queued statement that fails is reported as its own failure by the call that meets it (a
// file reports it at once): same number, its text, the source of Execute, and which statement
// it was. The statements after it do not run, and rolling back leaves nothing behind.
TEST_P(BackendSuite, AQueuedStatementFailsAsItselfAndTheRollbackUndoesTheRest)
{
    const long queued = adCmdText | adExecuteNoRecords | adAsyncExecute;
    conn.BeginTrans();
    conn.Execute(QStringLiteral("UPDATE item SET qty = 50 WHERE code = 'B'"), nullptr, queued);
    const quint64 duplicate = conn.statementsRun() + 1;
    const RuntimeError failure = errorOf([&] {
        conn.Execute(QStringLiteral("INSERT INTO item (code) VALUES ('A')"), nullptr, queued);
        conn.Execute(QStringLiteral("UPDATE item SET qty = 60 WHERE code = 'C'"), nullptr, queued);
        conn.CommitTrans();
    });
    EXPECT_EQ(failure.number(), adErrSqlError);
    EXPECT_TRUE(adotest::mentions(failure, QStringLiteral("INSERT INTO item")));
    EXPECT_EQ(failure.source(), QStringLiteral("ado.Connection"));
    EXPECT_TRUE(conn.Errors().front().sqlState.startsWith(QLatin1String("23")));
    EXPECT_EQ(conn.failedStatement(), onServer() ? duplicate : 0u);
    EXPECT_EQ(conn.transactionLevel(), 1);
    conn.RollbackTrans();
    EXPECT_EQ(db->rows("SELECT code, qty FROM item ORDER BY code"),
              (QStringList{"A|1", "B|2", "C|3"}));

    // Inside an inner level, the failure is undone with that level only, even when the
    // rollback is what meets it.
    conn.BeginTrans();
    conn.Execute(QStringLiteral("UPDATE item SET qty = 70 WHERE code = 'B'"), nullptr, queued);
    conn.BeginTrans();
    try {
        conn.Execute(QStringLiteral("INSERT INTO item (code) VALUES ('C')"), nullptr, queued);
    } catch (const RuntimeError &) {
        EXPECT_FALSE(onServer()) << "a server raises it with the next call that waits";
    }
    conn.RollbackTrans();
    conn.Execute(QStringLiteral("UPDATE item SET qty = 80 WHERE code = 'C'"), nullptr, queued);
    conn.CommitTrans();
    EXPECT_EQ(db->rows("SELECT code, qty FROM item ORDER BY code"),
              (QStringList{"A|1", "B|70", "C|80"}));
}

// A text run again is the same statement on a server (parsed and planned once, while kept),
// and still reads a table whose columns changed meanwhile, as a file does.
TEST_P(BackendSuite, ATextRunAgainReusesItsStatementAndFollowsATableChange)
{
    const auto lotColumns = [&] {
        return conn.Execute(QStringLiteral("SELECT * FROM lot WHERE n = 1"))->FieldCount();
    };
    for (int run = 0; run < 3; ++run)
        EXPECT_EQ(lotColumns(), 2);
    if (onServer()) {
        const QString kept =
            conn.Execute(QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements "
                                        "WHERE statement = 'SELECT * FROM lot WHERE n = 1'"))
                ->Fields(0)
                .Value()
                .toString();
        EXPECT_EQ(kept, QStringLiteral("1"));
    }
    db->exec("ALTER TABLE lot ADD COLUMN extra INTEGER");
    EXPECT_EQ(lotColumns(), 3);
}

// A transaction on a server reads what others committed before each statement (read
// committed), whatever the server's default: a save's lock, then its read, depend on it.
TEST_P(BackendSuite, ATransactionOnAServerIsReadCommittedWhateverTheDefault)
{
    if (!onServer())
        GTEST_SKIP() << "a file's transaction holds the whole database";
    conn.Execute(QStringLiteral(
        "SELECT set_config('default_transaction_isolation', 'serializable', false)"));
    conn.BeginTrans();
    EXPECT_EQ(conn.Execute(QStringLiteral("SELECT current_setting('transaction_isolation')"))
                  ->Fields(0)
                  .Value()
                  .toString(),
              QStringLiteral("read committed"));
    db->other()->exec("UPDATE item SET qty = 9 WHERE code = 'C'");
    EXPECT_EQ(conn.Execute(QStringLiteral("SELECT qty FROM item WHERE code = 'C'"))
                  ->Fields(0)
                  .Value()
                  .toInt(),
              9);
    conn.RollbackTrans();
}

// A column is named as the statement writes it (the server folds unquoted names to lower case),
// so captions and field lookups made from the names read the same on both backends.
TEST_P(BackendSuite, ColumnsAreNamedAsTheStatementWritesThem)
{
    Recordset rs;
    open(rs, "SELECT code, qty AS Quantita, 'qty' AS Testo, COALESCE(note, '') AS NotaOVuota "
             "FROM item WHERE CODE = 'A'");
    QStringList names;
    for (int i = 0; i < rs.FieldCount(); ++i)
        names << rs.Fields(i).Name();
    EXPECT_EQ(names, QStringList({"code", "Quantita", "Testo", "NotaOVuota"}));
}

INSTANTIATE_BACKENDS(BackendSuite);

// The names of a text by their folded form: the first spelling outside quoted text; a folded
// name the text does not write comes back in capitals, a quoted one as it is.
TEST(ServerSql, ColumnNamesComeBackAsWritten)
{
    const auto written = pg::writtenNames(
        QStringLiteral("SELECT CI03_CodCaus, ci03_codcaus, 'Descr' AS \"Mixed\" -- Nota\n"
                       "FROM t /* Extra */ WHERE x$1 = ?"));
    EXPECT_EQ(pg::columnNameAsWritten(QStringLiteral("ci03_codcaus"), written),
              QStringLiteral("CI03_CodCaus"));
    EXPECT_EQ(pg::columnNameAsWritten(QStringLiteral("descr"), written), QStringLiteral("DESCR"));
    EXPECT_EQ(pg::columnNameAsWritten(QStringLiteral("nota"), written), QStringLiteral("NOTA"));
    EXPECT_EQ(pg::columnNameAsWritten(QStringLiteral("Mixed"), written), QStringLiteral("Mixed"));
    EXPECT_EQ(pg::columnNameAsWritten(QStringLiteral("x$1"), written), QStringLiteral("x$1"));
}

// Placeholder numbering for the server: only the '?' outside literals, quoted names, comments
// and dollar-quoted bodies become $n, in order.
TEST(ServerSql, PlaceholdersAreNumberedOutsideQuotedText)
{
    int count = 0;
    EXPECT_EQ(
        pg::numberPlaceholders(QStringLiteral("SELECT '?', \"a?\", E'\\'?', ? -- why?\n"
                                              "FROM t /* ? /* ? */ ? */ WHERE x = ? AND y = $$?$$ "
                                              "AND z = $q$ ? $q$ AND w=?"),
                               &count),
        QStringLiteral("SELECT '?', \"a?\", E'\\'?', $1 -- why?\n"
                       "FROM t /* ? /* ? */ ? */ WHERE x = $2 AND y = $$?$$ "
                       "AND z = $q$ ? $q$ AND w=$3"));
    EXPECT_EQ(count, 3);
    // A quote doubled inside a literal does not end it; an unterminated literal swallows the rest.
    EXPECT_EQ(pg::numberPlaceholders(QStringLiteral("x = 'it''s?' AND y = ? AND z = 'open ?")),
              QStringLiteral("x = 'it''s?' AND y = $1 AND z = 'open ?"));
    // An identifier ending in E before a quote is no escape string.
    EXPECT_EQ(pg::numberPlaceholders(QStringLiteral("SELECT name'\\' , ?")),
              QStringLiteral("SELECT name'\\' , $1"));
}

// Values as the server sends them become the cells a file database gives, and go back as
// literals that read as the same values.
TEST(ServerSql, TextFormsBecomeCellsAndLiterals)
{
    QByteArray storage;
    const auto decoded = [&](unsigned oid, const char *text) {
        return pg::decode(oid, text, qstrlen(text), storage);
    };
    const pg::Decoded padded = decoded(pg::BpcharOid, "AB  ");
    EXPECT_EQ(QByteArray(padded.bytes, qsizetype(padded.size)), QByteArray("AB"));
    const pg::Decoded varchar = decoded(pg::VarcharOid, "AB  ");
    EXPECT_EQ(varchar.size, 4u);
    EXPECT_EQ(decoded(pg::NumericOid, "12.00").kind, Cell::Integer);
    EXPECT_EQ(decoded(pg::NumericOid, "-12.50").real, -12.5);
    EXPECT_EQ(decoded(pg::NumericOid, "123456789012345678").integer, 123456789012345678LL);
    EXPECT_EQ(decoded(pg::BoolOid, "f").integer, 0);
    const pg::Decoded bytes = decoded(pg::ByteaOid, "\\x00ff27");
    EXPECT_EQ(QByteArray(bytes.bytes, qsizetype(bytes.size)), QByteArray("\x00\xff'", 3));

    EXPECT_EQ(pg::literal(pg::parameterText(QStringLiteral("l'a")), QStringLiteral("l'a")),
              QStringLiteral("'l''a'"));
    EXPECT_EQ(pg::literal(pg::parameterText(Null()), Null()), QStringLiteral("NULL"));
    // A double goes as the shortest text that reads back as itself, nothing lost, nothing added.
    EXPECT_EQ(pg::literal(pg::parameterText(0.1), 0.1), QStringLiteral("0.1"));
    EXPECT_EQ(pg::parameterText(0.1 + 0.2)->toDouble(), 0.1 + 0.2);
    EXPECT_EQ(*pg::parameterText(123.46), QByteArray("123.46"));
    EXPECT_EQ(*pg::parameterText(QByteArray("\x01\xfe", 2)), QByteArray("\\x01fe"));

    EXPECT_EQ(pg::declaredTypeName(pg::NumericOid, (10 << 16 | 2) + 4),
              QStringLiteral("numeric(10,2)"));
    EXPECT_EQ(pg::declaredTypeName(pg::BpcharOid, 4 + 4), QStringLiteral("character(4)"));
    EXPECT_EQ(pg::errorNumberOf("23505"), adErrSqlError);
    EXPECT_EQ(pg::errorNumberOf("40P01"), adErrProviderFailed);
    EXPECT_EQ(pg::errorNumberOf("55P03"), adErrProviderFailed);
    EXPECT_NE(pg::packedSqlState("23505"), pg::packedSqlState("23503"));
}

} // namespace

namespace {

// The password of a server never comes with the connection string (it would be on the command
// line): a string holding one is refused, and the message does not repeat it.
TEST(ServerConnection, APasswordInTheConnectionStringIsRefusedWithoutBeingShown)
{
    for (const char *text : {"postgresql://me:segreta@localhost/db",
                             "Data Source=postgres://me@localhost/db?password=segreta"}) {
        SCOPED_TRACE(text);
        Connection conn;
        const RuntimeError e = errorOf([&] { conn.Open(QString::fromUtf8(text)); });
        EXPECT_EQ(e.number(), adErrProviderFailed);
        EXPECT_TRUE(adotest::mentions(e, QStringLiteral("PGPASSWORD")));
        EXPECT_FALSE(e.description().contains(QLatin1String("segreta")));
        EXPECT_TRUE(conn.namesServer());
        EXPECT_EQ(conn.State(), adStateClosed);
    }
}

} // namespace
