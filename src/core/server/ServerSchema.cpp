/*
 * Creates the ledger's schema on the server, upgrades it and reports its version. init() works in
 * one transaction: it takes the ledger's advisory lock, reads the version, makes sure the group
 * role exists with no more than a group role's rights, then runs each missing version's statements
 * from migrations() and records that version in schema_version. version() tells a database with no
 * schema (0) apart from one holding a foreign schema "miltona" or one of a newer program.
 * requireCurrent() builds on version() to refuse any ledger that is not at Version.
 */
#include "core/server/ServerSchema.h"

#include "core/server/RecordColumns.h"
#include "core/server/ServerConnection.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// The sentence every init failure starts with; checkClerkRole() appends its own cause to it.
const QString InitFailed = u"サーバーに台帳を作成できませんでした。"_s;

QString lockStatement()
{
    // The same statement, on the same key, that importLedger() sends, so an init and an import
    // wait for each other. The transaction-scoped lock is released at commit or rollback.
    return u"SELECT pg_advisory_xact_lock(%1)"_s.arg(ServerSchema::LedgerLockKey);
}

// Version 1: the whole ledger. Every name is a constant of the program.
QStringList version1()
{
    // The searchable columns made from a record's bytes, put into both records and history_records
    // so the two tables carry the same set.
    const QString derived = RecordColumns::definitions();
    // Each table comes before the tables whose foreign keys name it, and each trigger after its
    // function. office holds one row at most, as id must be 1. A current period must keep its file
    // and have neither a year file name nor an office copy, and the partial unique index allows
    // only one current period. Year file names are unique regardless of case, while NULL names may
    // repeat. A NULL record_no in history_records leaves its foreign key to records unchecked. The
    // error that keep_change_history raises is the one ServerReason words as no permission.
    return {
        u"CREATE SCHEMA miltona"_s,
        u"REVOKE ALL ON SCHEMA miltona FROM PUBLIC"_s,
        u"CREATE TABLE miltona.schema_version ("
        u" version integer PRIMARY KEY,"
        u" applied_at timestamptz NOT NULL DEFAULT now(),"
        u" applied_by text NOT NULL DEFAULT session_user)"_s,
        u"CREATE TABLE miltona.office ("
        u" id smallint PRIMARY KEY DEFAULT 1 CHECK (id = 1),"
        u" row_version bigint NOT NULL DEFAULT 1 CHECK (row_version >= 1),"
        u" file_bytes bytea NOT NULL,"
        u" period_from_year smallint NOT NULL, period_to_year smallint NOT NULL,"
        u" period_from_month smallint NOT NULL, period_to_month smallint NOT NULL,"
        u" period_from_day smallint NOT NULL, period_to_day smallint NOT NULL,"
        u" corporation boolean NOT NULL,"
        u" office_address text NOT NULL,"
        u" office_name text NOT NULL)"_s,
        u"CREATE TABLE miltona.office_accountants ("
        u" slot smallint PRIMARY KEY CHECK (slot BETWEEN 1 AND 12),"
        u" name text NOT NULL,"
        u" retire_text text NOT NULL)"_s,
        u"CREATE TABLE miltona.periods ("
        u" period_no integer PRIMARY KEY CHECK (period_no >= 1),"
        u" is_current boolean NOT NULL DEFAULT false,"
        u" file_kept boolean NOT NULL,"
        u" year_file_name text,"
        u" office_copy bytea,"
        u" row_version bigint NOT NULL DEFAULT 1 CHECK (row_version >= 1),"
        u" CHECK (NOT is_current OR (file_kept AND year_file_name IS NULL"
        u" AND office_copy IS NULL)),"
        u" CHECK (is_current OR NOT file_kept OR year_file_name IS NOT NULL))"_s,
        u"CREATE UNIQUE INDEX periods_one_current ON miltona.periods (is_current)"
        u" WHERE is_current"_s,
        u"CREATE UNIQUE INDEX periods_year_file_name ON miltona.periods"
        u" (lower(year_file_name))"_s,
        u"CREATE SEQUENCE miltona.record_changes"_s,
        u"CREATE TABLE miltona.records ("
        u" period_no integer NOT NULL REFERENCES miltona.periods,"
        u" record_no integer NOT NULL CHECK (record_no BETWEEN 1 AND 32767),"
        u" bytes bytea NOT NULL CHECK (octet_length(bytes) = 296),"
        u" row_version bigint NOT NULL DEFAULT 1 CHECK (row_version >= 1),"
        // Every write of a record takes the next number, so that a program that holds the
        // period's records reads again only those written since.
        u" changed_seq bigint NOT NULL DEFAULT nextval('miltona.record_changes'), "_s +
            derived + u", PRIMARY KEY (period_no, record_no))"_s,
        u"CREATE INDEX records_changed ON miltona.records (period_no, changed_seq)"_s,
        u"CREATE INDEX records_turn_num ON miltona.records (period_no, turn_num)"_s,
        u"CREATE INDEX records_done_on ON miltona.records (done_on)"_s,
        u"CREATE TABLE miltona.history_records ("
        u" history_no integer PRIMARY KEY CHECK (history_no >= 1),"
        u" period_no integer NOT NULL REFERENCES miltona.periods,"
        u" record_no integer,"
        u" bytes bytea NOT NULL CHECK (octet_length(bytes) = 296),"
        u" row_version bigint NOT NULL DEFAULT 1 CHECK (row_version >= 1), "_s +
            derived + u", FOREIGN KEY (period_no, record_no) REFERENCES miltona.records)"_s,
        u"CREATE UNIQUE INDEX history_records_pair ON miltona.history_records"
        u" (period_no, record_no) WHERE record_no IS NOT NULL"_s,
        u"CREATE INDEX history_records_done_on ON miltona.history_records (done_on)"_s,
        u"CREATE TABLE miltona.change_history ("
        u" sequence bigint PRIMARY KEY CHECK (sequence >= 1),"
        u" made_at timestamptz NOT NULL,"
        u" utc_offset_seconds integer NOT NULL,"
        u" os_user text NOT NULL,"
        u" computer text NOT NULL,"
        u" server_user text NOT NULL DEFAULT session_user,"
        u" recorded_at timestamptz NOT NULL DEFAULT statement_timestamp(),"
        u" kind smallint NOT NULL CHECK (kind BETWEEN 1 AND 5),"
        u" book smallint NOT NULL CHECK (book BETWEEN 1 AND 3),"
        u" period_no integer REFERENCES miltona.periods,"
        u" record_no integer,"
        u" timeliness smallint NOT NULL CHECK (timeliness BETWEEN 0 AND 3),"
        u" late boolean GENERATED ALWAYS AS (timeliness = 1) STORED,"
        u" note text NOT NULL DEFAULT '',"
        u" request_id bytea CHECK (request_id IS NULL OR octet_length(request_id) = 16),"
        u" before bytea CHECK (before IS NULL OR octet_length(before) = 296),"
        u" after bytea CHECK (after IS NULL OR octet_length(after) = 296),"
        u" year_file_digest bytea"
        u" CHECK (year_file_digest IS NULL OR octet_length(year_file_digest) = 32),"
        u" previous_digest bytea NOT NULL CHECK (octet_length(previous_digest) = 32),"
        u" digest bytea NOT NULL UNIQUE CHECK (octet_length(digest) = 32),"
        u" entry bytea NOT NULL)"_s,
        u"CREATE INDEX change_history_record ON miltona.change_history (period_no, record_no)"_s,
        // A write whose commit the connection did not live to confirm is looked up by the
        // number it was sent with.
        u"CREATE INDEX change_history_request ON miltona.change_history (request_id)"
        u" WHERE request_id IS NOT NULL"_s,
        // Who wrote an entry and when is the server's to say, not the client's.
        u"CREATE FUNCTION miltona.stamp_change() RETURNS trigger LANGUAGE plpgsql"
        u" SET search_path = pg_catalog AS $fn$"
        u" BEGIN NEW.server_user := session_user; NEW.recorded_at := statement_timestamp();"
        u" RETURN NEW; END $fn$"_s,
        u"CREATE TRIGGER stamp_change BEFORE INSERT ON miltona.change_history"
        u" FOR EACH ROW EXECUTE FUNCTION miltona.stamp_change()"_s,
        u"CREATE FUNCTION miltona.keep_change_history() RETURNS trigger LANGUAGE plpgsql"
        u" SET search_path = pg_catalog AS $fn$"
        u" BEGIN RAISE EXCEPTION 'the change history is never changed or removed'"
        u" USING ERRCODE = '42501'; END $fn$"_s,
        u"CREATE TRIGGER keep_change_history BEFORE UPDATE OR DELETE"
        u" ON miltona.change_history FOR EACH ROW EXECUTE FUNCTION miltona.keep_change_history()"_s,
        u"CREATE TRIGGER keep_change_history_truncate BEFORE TRUNCATE"
        u" ON miltona.change_history FOR EACH STATEMENT"
        u" EXECUTE FUNCTION miltona.keep_change_history()"_s,
        u"REVOKE ALL ON FUNCTION miltona.stamp_change(), miltona.keep_change_history()"
        u" FROM PUBLIC"_s,
        u"GRANT USAGE ON SCHEMA miltona TO miltona_clerk"_s,
        u"GRANT SELECT ON miltona.schema_version TO miltona_clerk"_s,
        u"GRANT SELECT, INSERT, UPDATE ON miltona.office, miltona.office_accountants,"
        u" miltona.periods, miltona.records, miltona.history_records TO miltona_clerk"_s,
        u"GRANT SELECT, INSERT ON miltona.change_history TO miltona_clerk"_s,
        u"GRANT USAGE ON SEQUENCE miltona.record_changes TO miltona_clerk"_s,
    };
}

// Version 2: a full history of all periods set aside on the server. The clerk may not delete
// history records, so the move is a function that runs with its owner's rights and does only
// this: every history record is copied to history_set_aside under the next aside number, and
// the history keeps only its last `keep` records, numbered again from 1 in their order. The
// numbers go up past every number in use first, so that no step meets the primary key or the
// check on the way. The current period's row is locked as every write locks it, so that the
// move falls between two writes even when the function is called by hand.
QStringList version2()
{
    // Example with keep 3 and history_no 1 to 10: all ten rows are copied under the next aside
    // number and rows 8 to 10 stay. top is 10, so they become 18 to 20 and then 1 to 3. keep 0
    // gives LIMIT 0, an empty subquery, and so every row is deleted. The SHARE ROW EXCLUSIVE lock
    // conflicts with itself, so two calls cannot take the same max(aside_no) + 1. A NULL or
    // negative keep raises before anything is locked.
    return {
        u"CREATE TABLE miltona.history_set_aside ("
        u" aside_no integer NOT NULL CHECK (aside_no >= 1),"
        u" history_no integer NOT NULL CHECK (history_no >= 1),"
        u" period_no integer NOT NULL REFERENCES miltona.periods,"
        u" record_no integer,"
        u" bytes bytea NOT NULL CHECK (octet_length(bytes) = 296),"
        u" set_aside_at timestamptz NOT NULL DEFAULT statement_timestamp(),"
        u" set_aside_by text NOT NULL DEFAULT session_user,"
        u" request_id bytea CHECK (request_id IS NULL OR octet_length(request_id) = 16),"
        u" PRIMARY KEY (aside_no, history_no))"_s,
        u"CREATE INDEX history_set_aside_request ON miltona.history_set_aside (request_id)"
        u" WHERE request_id IS NOT NULL"_s,
        u"CREATE FUNCTION miltona.set_history_aside(keep integer, request bytea)"
        u" RETURNS integer LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog"
        u" AS $fn$"
        u" DECLARE aside integer; top integer;"
        u" BEGIN"
        u" IF keep IS NULL OR keep < 0 THEN"
        u" RAISE EXCEPTION 'the number of records to keep must be 0 or more'"
        u" USING ERRCODE = '22023'; END IF;"
        u" PERFORM 1 FROM miltona.periods WHERE is_current FOR UPDATE;"
        u" LOCK TABLE miltona.history_set_aside IN SHARE ROW EXCLUSIVE MODE;"
        u" SELECT coalesce(max(a.aside_no), 0) + 1 INTO aside FROM miltona.history_set_aside a;"
        u" INSERT INTO miltona.history_set_aside (aside_no, history_no, period_no, record_no,"
        u" bytes, request_id)"
        u" SELECT aside, h.history_no, h.period_no, h.record_no, h.bytes, request"
        u" FROM miltona.history_records h;"
        u" DELETE FROM miltona.history_records h WHERE h.history_no NOT IN"
        u" (SELECT k.history_no FROM miltona.history_records k"
        u" ORDER BY k.history_no DESC LIMIT keep);"
        u" SELECT coalesce(max(h.history_no), 0) INTO top FROM miltona.history_records h;"
        u" UPDATE miltona.history_records h SET history_no = h.history_no + top;"
        u" UPDATE miltona.history_records h SET history_no = n.renumbered"
        u" FROM (SELECT k.history_no,"
        u" row_number() OVER (ORDER BY k.history_no)::integer AS renumbered"
        u" FROM miltona.history_records k) n WHERE h.history_no = n.history_no;"
        u" RETURN aside;"
        u" END $fn$"_s,
        u"REVOKE ALL ON FUNCTION miltona.set_history_aside(integer, bytea) FROM PUBLIC"_s,
        u"GRANT EXECUTE ON FUNCTION miltona.set_history_aside(integer, bytea) TO miltona_clerk"_s,
        u"GRANT SELECT ON miltona.history_set_aside TO miltona_clerk"_s,
    };
}

// The statements that bring the schema from version n - 1 to version n, at index n - 1.
QList<QStringList> migrations()
{
    // Index v - 1 holds version v, because init() runs steps.at(v - 1) to reach v. Version cannot
    // exceed the size of this list, and a new version goes at the end, since ledgers already
    // record the older numbers.
    return {version1(), version2()};
}

// The group role, made once for the whole server. Two inits at once on two databases of one
// server may both try; the one that comes second finds it there.
const QString CreateClerkRole =
    u"DO $do$ BEGIN CREATE ROLE miltona_clerk NOLOGIN;"
    u" EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $do$"_s;

// A role of that name made by someone else with more than a group role's rights would hand
// those rights to every clerk.
Status checkClerkRole(ServerConnection& connection)
{
    // Any one of these attributes makes the value true; the role's name is bound as $1 rather than
    // spliced into the text.
    Result<QVariant> overreaching = connection.single(
        u"SELECT rolcanlogin OR rolsuper OR rolcreaterole OR rolcreatedb OR rolreplication"
        u" OR rolbypassrls FROM pg_catalog.pg_roles WHERE rolname = $1"_s,
        {ServerSchema::clerkRole()}, InitFailed);
    if (!overreaching.ok())
        return overreaching.status();
    // init() rolls back on this failure, so no schema is created while the role carries these
    // rights.
    if (overreaching.value().toBool())
        return Status::failure(InitFailed +
                               u"ロール miltona_clerk がログインや管理の権限を持っています。"
                               u"事務員のロールはグループロール（NOLOGIN）で、それ以外の権限を"
                               u"持たないものでなければなりません。"_s);
    return Status::success();
}

} // namespace

namespace ServerSchema {

// The same name that CreateClerkRole and the grants spell out in their SQL.
QString clerkRole()
{
    return u"miltona_clerk"_s;
}

Result<int> version(ServerConnection& connection)
{
    const QString doing = u"サーバーの台帳の版を確かめられませんでした。"_s;
    // to_regnamespace and to_regclass yield NULL rather than an error for a missing name, so this
    // one row tells the cases apart without aborting the caller's transaction.
    const Result<ServerRows> there =
        connection.run(u"SELECT to_regnamespace('miltona') IS NOT NULL,"
                       u" to_regclass('miltona.schema_version') IS NOT NULL"_s,
                       {}, doing);
    if (!there.ok())
        return Result<int>::failure(there.reason());
    // A SELECT without FROM gives exactly one row; anything else is reported as a failure built by
    // the connection.
    if (there.value().count() != 1)
        return Result<int>::failure(connection.failure(doing));
    const bool schema = there.value().boolean(0, 0);
    const bool versions = there.value().boolean(0, 1);
    // No schema at all is version 0, a fresh database that init() fills from version 1.
    if (!schema)
        return Result<int>::success(0);
    // A schema of that name without schema_version belongs to something else, and init() must not
    // add tables to it.
    if (!versions)
        return Result<int>::failure(
            u"データベースに miltona というスキーマがありますが、Miltona の台帳ではありません。"
            u"別のデータベースを指定してください。"_s);
    const Result<QVariant> found = connection.single(
        u"SELECT coalesce(max(version), 0) FROM miltona.schema_version"_s, {}, doing);
    if (!found.ok())
        return Result<int>::failure(found.reason());
    const int v = found.value().toInt();
    // Example: a database brought to version 3 reads 3 here and is refused, so this program does
    // not write to a schema whose rules it does not know.
    if (v > Version)
        return Result<int>::failure(
            u"サーバーの台帳は新しい版（%1）の Miltona で作られています。この Miltona が扱える"
            u"のは版%2までです。Miltona を新しくしてください。"_s.arg(v)
                .arg(Version));
    return Result<int>::success(v);
}

Status requireCurrent(ServerConnection& connection)
{
    // Failures from version() pass through unchanged. A missing ledger (0) and an older one each
    // get a sentence telling the user to run init, which upgrades in place.
    const Result<int> v = version(connection);
    if (!v.ok())
        return v.status();
    if (v.value() == 0)
        return Status::failure(u"サーバーに台帳がまだありません。先に「miltona-ledger server init "
                               u"接続先」で作成してください。"_s);
    if (v.value() < Version)
        return Status::failure(
            u"サーバーの台帳は古い版（%1）です。先に「miltona-ledger server init 接続先」で"
            u"新しい版（%2）にしてください。"_s.arg(v.value())
                .arg(Version));
    return Status::success();
}

Result<Initialized> init(ServerConnection& connection, int upTo)
{
    // An upTo outside 1 to Version would index past migrations(), so it fails before any
    // transaction is begun.
    if (upTo < 1 || upTo > Version)
        return Result<Initialized>::failure(InitFailed);
    if (Status begun = connection.begin(InitFailed); !begun.ok())
        return Result<Initialized>::failure(begun.reason());
    // Every failure after begin() goes through this lambda, so the transaction is rolled back
    // along with any statement that already ran.
    const auto failed = [&connection](const QString& reason) {
        connection.rollback();
        return Result<Initialized>::failure(reason);
    };
    // The lock comes before the version is read. A second init waits here, then reads the version
    // the first one committed, and so never runs a step twice.
    if (Status locked = connection.execute(lockStatement(), {}, InitFailed); !locked.ok())
        return failed(locked.reason());
    const Result<int> from = version(connection);
    if (!from.ok())
        return failed(from.reason());
    // The role is made before the migrations because version1's grants name it. The DO block's
    // exception handler absorbs a duplicate without aborting this transaction.
    if (Status role = connection.execute(CreateClerkRole, {}, InitFailed); !role.ok())
        return failed(role.reason());
    // Checked whether the role was just made or was already there, since only one made elsewhere
    // can carry other rights.
    if (Status role = checkClerkRole(connection); !role.ok())
        return failed(role.reason());

    const QList<QStringList> steps = migrations();
    // Example: from 0 with upTo 2 runs version1 then version2 and records 1 and 2. From 1 it runs
    // only version2. From 2 it runs nothing and commits at once.
    for (int v = from.value() + 1; v <= upTo; ++v) {
        for (const QString& statement : steps.at(v - 1)) {
            if (Status done = connection.execute(statement, {}, InitFailed); !done.ok())
                return failed(done.reason());
        }
        // Each version is recorded right after its statements, so schema_version holds one row per
        // version reached, and max(version) is the schema's version.
        if (Status noted = connection.execute(
                u"INSERT INTO miltona.schema_version (version) VALUES ($1)"_s, {v}, InitFailed);
            !noted.ok())
            return failed(noted.reason());
    }
    if (Status committed = connection.commit(InitFailed); !committed.ok())
        return Result<Initialized>::failure(committed.reason());
    // to is never below from: init(connection, 1) on a version 2 ledger changes nothing and
    // reports from 2, to 2.
    return Result<Initialized>::success(Initialized{from.value(), std::max(from.value(), upTo)});
}

} // namespace ServerSchema
