// The routines' bodies. Each mirrors the SQLite function of the same name (routines_*.cpp);
// where a rule lives in C++ (the demo inconsistencies) its rows are written into the body.
#include "plantdb/postgresql/pg_routines.h"

#include <cmath>
#include <string>

#include "plantdb/dates.h"
#include "plantdb/postgresql/server_connection.h"
#include "plantdb/sqlite/routines.h"

namespace plantdb::pg {

namespace {

// draxo_erro pads the code to five digits, so 6502 is raised as 'ORA-06502: ...';
// pkg_erro_mensagem_erro recognises only codes of exactly five digits, so the padding must stay.
// These errors share SQLSTATE P0001, which leaves the number in the text to tell them apart.
constexpr const char* kRaise = R"sql(
CREATE OR REPLACE FUNCTION "DRAXO".draxo_erro(code integer, text text) RETURNS void
LANGUAGE plpgsql AS $fn$
BEGIN
    RAISE EXCEPTION USING MESSAGE = 'ORA-' || lpad(code::text, 5, '0') || ': ' || text,
                          ERRCODE = 'P0001';
END $fn$;

-- A text where a number is expected: NULL for NULL and '' (Oracle's empty text), ORA-06502
-- for anything that is no number.
CREATE OR REPLACE FUNCTION "DRAXO".draxo_numero(value text) RETURNS numeric
LANGUAGE plpgsql IMMUTABLE AS $fn$
BEGIN
    IF value IS NULL OR btrim(value) = '' THEN RETURN NULL; END IF;
    RETURN btrim(value)::numeric;
EXCEPTION WHEN invalid_text_representation THEN
    PERFORM "DRAXO".draxo_erro(6502, 'PL/SQL: numeric or value error: character to number conversion error');
END $fn$;
)sql";

// PKG_DRAXO's company lives in the session's own setting: 0 until set, 'NULL' once set to NULL.
constexpr const char* kSession = R"sql(
CREATE OR REPLACE FUNCTION "DRAXO".pkg_draxo_set_empresa(code numeric) RETURNS void
LANGUAGE plpgsql AS $fn$
BEGIN
    PERFORM set_config('draxo.empresa', coalesce(trim_scale(code)::text, 'NULL'), false);
END $fn$;

CREATE OR REPLACE FUNCTION "DRAXO".pkg_draxo_set_empresa(code text) RETURNS void
LANGUAGE sql AS $fn$ SELECT "DRAXO".pkg_draxo_set_empresa("DRAXO".draxo_numero(code)) $fn$;

CREATE OR REPLACE FUNCTION "DRAXO".pkg_draxo_get_empresa() RETURNS numeric
LANGUAGE sql VOLATILE AS $fn$
    SELECT CASE coalesce(current_setting('draxo.empresa', true), '')
               WHEN '' THEN 0
               WHEN 'NULL' THEN NULL
               ELSE current_setting('draxo.empresa')::numeric END
$fn$;

CREATE OR REPLACE FUNCTION "DRAXO".set_nls_parameters() RETURNS void
LANGUAGE plpgsql AS $fn$
BEGIN
    -- The dialect's own conversions read ora.nls_date_format; orafce's read its own.
    PERFORM set_config('ora.nls_date_format', 'DD/MM/YYYY HH24:MI:SS', false);
    PERFORM set_config('orafce.nls_date_format', 'DD/MM/YYYY HH24:MI:SS', false);
END $fn$;

CREATE OR REPLACE FUNCTION "DRAXO".permissao_empresa(code numeric) RETURNS numeric
LANGUAGE sql STABLE AS $fn$
    SELECT CASE WHEN code = trunc(code) AND EXISTS (
                    SELECT 1 FROM "DRAXO"."USUARIO_EMPRESA"
                    WHERE "NOME_USUARIO" = session_user::text AND "CODIGO_EMPRESA" = code)
                THEN 1 ELSE 0 END::numeric
$fn$;

CREATE OR REPLACE FUNCTION "DRAXO".permissao_empresa(code text) RETURNS numeric
LANGUAGE sql STABLE AS $fn$ SELECT "DRAXO".permissao_empresa("DRAXO".draxo_numero(code)) $fn$;
)sql";

// The same parsing as splitAddress() (address_format.cpp): the chamber's format and the
// description split at '-', one non-blank piece per distinct part name; letter case of part
// names folded for ASCII letters only. The report calls it once per address row: its own
// lookup keeps the server's cached plan even in sessions that plan every statement afresh
// (the module's do, for their bound values), which would otherwise plan it on every call.
constexpr const char* kAddress = R"sql(
CREATE OR REPLACE FUNCTION "DRAXO".pkg_endereco_almoxarifado_dados_endereco(
    chamber numeric, description text, part text) RETURNS text
LANGUAGE plpgsql STABLE PARALLEL SAFE SET plan_cache_mode = auto AS $fn$
DECLARE
    upper_ascii constant text := 'ABCDEFGHIJKLMNOPQRSTUVWXYZ';
    lower_ascii constant text := 'abcdefghijklmnopqrstuvwxyz';
    wanted text := translate(part, lower_ascii, upper_ascii);
    format text;
    names text[];
    pieces text[];
    name text;
    seen text[] := '{}';
    found text;
BEGIN
    IF chamber IS NULL OR chamber <> trunc(chamber) OR description IS NULL OR description = ''
       OR wanted IS NULL OR wanted NOT IN ('RUA', 'COLUNA', 'NIVEL') THEN
        RETURN NULL;
    END IF;
    SELECT "FORMATO_ENDERECO" INTO format FROM "DRAXO"."CAMARA" WHERE "ID_CAMARA" = chamber;
    IF format IS NULL OR format = '' THEN RETURN NULL; END IF;
    names := string_to_array(format, '-');
    pieces := string_to_array(description, '-');
    IF cardinality(names) <> cardinality(pieces) THEN RETURN NULL; END IF;
    FOR i IN 1 .. cardinality(names) LOOP
        name := translate(btrim(names[i], E' \t'), lower_ascii, upper_ascii);
        IF name NOT IN ('RUA', 'COLUNA', 'NIVEL') OR name = ANY (seen)
           OR btrim(pieces[i], E' \t') = '' THEN
            RETURN NULL;
        END IF;
        seen := seen || name;
        IF name = wanted THEN found := pieces[i]; END IF;
    END LOOP;
    RETURN found;
END $fn$;

CREATE OR REPLACE FUNCTION "DRAXO".pkg_endereco_almoxarifado_dados_endereco(
    chamber text, description text, part text) RETURNS text
LANGUAGE sql STABLE AS $fn$
    SELECT "DRAXO".pkg_endereco_almoxarifado_dados_endereco("DRAXO".draxo_numero(chamber),
                                                           description, part)
$fn$;
)sql";

// The same reading of an error text as error_catalog.cpp: the first ORA- code of exactly five
// digits; a user-defined error (20000 to 20999) shows its own text up to the end of its line
// or the next code.
constexpr const char* kErrors = R"sql(
CREATE OR REPLACE FUNCTION "DRAXO".draxo_erro_desconhecido(code integer) RETURNS text
LANGUAGE sql IMMUTABLE AS $fn$
    SELECT CASE WHEN code IS NULL
                THEN 'Ocorreu um erro no banco de dados. Informe o suporte técnico.'
                ELSE 'Ocorreu um erro no banco de dados (ORA-' || lpad(code::text, 5, '0') ||
                     '). Informe o suporte técnico.' END
$fn$;

CREATE OR REPLACE FUNCTION "DRAXO".pkg_erro_mensagem_erro(error_text text) RETURNS text
LANGUAGE plpgsql STABLE AS $fn$
DECLARE
    code_pattern constant text := 'ORA-[0-9]{5}(?![0-9])';
    code_at integer;
    code integer;
    rest text;
    next_at integer;
    message text;
BEGIN
    IF error_text IS NULL OR error_text = '' THEN RETURN "DRAXO".draxo_erro_desconhecido(NULL); END IF;
    code_at := regexp_instr(error_text, code_pattern);
    IF code_at = 0 THEN RETURN error_text; END IF;
    code := substr(error_text, code_at + 4, 5)::integer;
    IF code BETWEEN 20000 AND 20999 THEN
        rest := substr(error_text, code_at + 9);
        IF left(rest, 1) = ':' THEN rest := substr(rest, 2); END IF;
        IF strpos(rest, E'\n') > 0 THEN rest := left(rest, strpos(rest, E'\n') - 1); END IF;
        next_at := regexp_instr(rest, code_pattern);
        IF next_at > 0 THEN rest := left(rest, next_at - 1); END IF;
        rest := btrim(rest, E' \t\r\n');
        RETURN CASE WHEN rest = '' THEN "DRAXO".draxo_erro_desconhecido(code) ELSE rest END;
    END IF;
    SELECT "MENSAGEM" INTO message FROM "DRAXO"."MENSAGEM_ERRO" WHERE "CODIGO_ERRO" = code;
    RETURN coalesce(message, "DRAXO".draxo_erro_desconhecido(code));
END $fn$;
)sql";

// The failed operation's company waits in a pipe of this session (orafce's dbms_pipe lives in
// shared memory): the error that CONTABILIZA raises rolls back whatever the session wrote to
// its tables or settings, and the inconsistencies must outlive it until GRAVA_INCONSISTENCIA.
constexpr const char* kAccountingHead = R"sql(
CREATE OR REPLACE FUNCTION "DRAXO".draxo_pipe_contabil() RETURNS text
LANGUAGE sql VOLATILE AS $fn$
    SELECT 'draxo_ctb_' || pg_backend_pid() || '_' ||
           (SELECT extract(epoch FROM backend_start)::bigint FROM pg_stat_activity
            WHERE pid = pg_backend_pid())
$fn$;

CREATE OR REPLACE FUNCTION "DRAXO".pkg_inconsistencia_contabil_zera_inconsistencia() RETURNS void
LANGUAGE plpgsql AS $fn$
BEGIN
    PERFORM dbms_pipe.purge("DRAXO".draxo_pipe_contabil());
END $fn$;

CREATE OR REPLACE FUNCTION "DRAXO".draxo_empresa_texto(company numeric) RETURNS text
LANGUAGE sql IMMUTABLE AS $fn$
    SELECT CASE WHEN company = trunc(company) THEN trunc(company)::text
                ELSE to_char(company, 'FM999999999999990.000000') END
$fn$;

CREATE OR REPLACE FUNCTION "DRAXO".pkg_contabil_online_contabiliza(company numeric) RETURNS void
LANGUAGE plpgsql AS $fn$
DECLARE
    pipe constant text := "DRAXO".draxo_pipe_contabil();
BEGIN
    PERFORM dbms_pipe.purge(pipe);  -- a new operation
    IF company IS NULL THEN
        PERFORM "DRAXO".draxo_erro(20101, 'Empresa não informada.');
    END IF;
    IF company <> trunc(company)
       OR NOT EXISTS (SELECT 1 FROM "DRAXO"."EMPRESA" WHERE "CODIGO_EMPRESA" = company) THEN
        PERFORM "DRAXO".draxo_erro(20101, 'Empresa ' || "DRAXO".draxo_empresa_texto(company) ||
                                          ' não cadastrada.');
    END IF;
    PERFORM dbms_pipe.pack_message(company);
    PERFORM dbms_pipe.pack_message(current_date::text);
    PERFORM dbms_pipe.send_message(pipe, 0, 8192);
    PERFORM "DRAXO".draxo_erro(20100, 'CTB_ONLINE: Inconsistências na contabilização on-line da ' ||
                                      'empresa ' || "DRAXO".draxo_empresa_texto(company) || '.');
END $fn$;

CREATE OR REPLACE FUNCTION "DRAXO".pkg_contabil_online_contabiliza(company text) RETURNS void
LANGUAGE sql AS $fn$ SELECT "DRAXO".pkg_contabil_online_contabiliza("DRAXO".draxo_numero(company)) $fn$;
)sql";

// Builds the CREATE FUNCTION statement with the demo rows of company 1 spliced in as a VALUES
// list. Offsets let one body serve other companies and days: a key of 100002 becomes 2, which the
// body turns into 400002 for company 4.
std::string gravaInconsistencia(PGconn* conn) {
    // The demo rows for a company of three inconsistencies, keys and dates as offsets.
    const double day = today();
    std::string rows;
    for (const PendingInconsistency& item : routines::demoInconsistencies(1)) {
        // Only the first row goes without a leading comma. At least one row is needed, since
        // PostgreSQL rejects an empty VALUES list.
        rows += rows.empty() ? "\n            (" : ",\n            (";
        // The day offset is written as a whole number because PostgreSQL can add an integer to a
        // date but not a fractional number. The texts are quoted once, by literal(): the
        // dollar-quoted body takes them as they stand, so none may contain the delimiter $fn$.
        rows += std::to_string(item.key - 100000) + ", " +
                std::to_string(static_cast<long long>(std::lround(item.date - day))) + ", " +
                literal(conn, item.kind) + ", " + literal(conn, item.document) + ", " +
                literal(conn, item.description) + ")";
    }
    // receive_message gives 0 only when a message was waiting; otherwise nothing is inserted.
    // Receiving takes the message out of the pipe, hence the resend. Fields must be unpacked in
    // the order CONTABILIZA packed them, the company and then the date, which is the day of that
    // operation and not of this call. The bound on key_offset sets the number of rows: company 4
    // (mod 1) takes offsets up to 3, company 5 (mod 2) up to 1, and company 6 (mod 0) none.
    return R"sql(
CREATE OR REPLACE FUNCTION "DRAXO".pkg_inconsistencia_contabil_grava_inconsistencia() RETURNS void
LANGUAGE plpgsql AS $fn$
DECLARE
    pipe constant text := "DRAXO".draxo_pipe_contabil();
    company numeric;
    day date;
BEGIN
    IF dbms_pipe.receive_message(pipe, 0) <> 0 THEN RETURN; END IF;
    company := dbms_pipe.unpack_message_number();
    day := dbms_pipe.unpack_message_text()::date;
    -- Still pending until ZERA_INCONSISTENCIA or the next operation.
    PERFORM dbms_pipe.pack_message(company);
    PERFORM dbms_pipe.pack_message(day::text);
    PERFORM dbms_pipe.send_message(pipe, 0, 8192);
    INSERT INTO "DRAXO"."INCONSISTENCIA_CONTABILIZACAO"
        ("CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO_ERRO")
    SELECT company, day + demo.day_offset, company * 100000 + demo.key_offset, demo.kind,
           demo.document, demo.description
    FROM (VALUES)sql" +
           rows + R"sql(
         ) AS demo (key_offset, day_offset, kind, document, description)
    WHERE demo.key_offset <= CASE mod(company, 3) WHEN 1 THEN 3 WHEN 2 THEN 1 ELSE 0 END
    ORDER BY demo.key_offset;
END $fn$;
)sql";
}

// PBKDF2-HMAC-SHA-256 (RFC 8018), one 32-byte block, as password_hash.cpp computes it.
constexpr const char* kRolePassword = R"sql(
CREATE OR REPLACE FUNCTION "DRAXO".draxo_pbkdf2_sha256(password bytea, salt bytea, iterations integer)
RETURNS bytea
LANGUAGE plpgsql IMMUTABLE STRICT SET search_path = pg_catalog, pg_temp AS $fn$
DECLARE
    u bytea := public.hmac(salt || '\x00000001'::bytea, password, 'sha256');
    t bit(256) := ('x' || encode(u, 'hex'))::bit(256);
    hex text := '';
BEGIN
    FOR i IN 2 .. iterations LOOP
        u := public.hmac(u, password, 'sha256');
        t := t # ('x' || encode(u, 'hex'))::bit(256);
    END LOOP;
    FOR k IN 0 .. 7 LOOP
        hex := hex || lpad(to_hex(substring(t FROM k * 32 + 1 FOR 32)::integer), 8, '0');
    END LOOP;
    RETURN decode(hex, 'hex');
END $fn$;

-- SET ROLE ... IDENTIFIED BY: the stored hashes are closed to the plant's users, so the check
-- runs with the rights of the plant's owner.
CREATE OR REPLACE FUNCTION "DRAXO".check_role_password(role text, password text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $fn$
DECLARE
    name constant text := translate(role, 'abcdefghijklmnopqrstuvwxyz', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ');
    stored record;
BEGIN
    SELECT r."SALT" AS salt, r."HASH_SENHA" AS hash, r."ITERACOES" AS iterations INTO stored
    FROM "DRAXO"."PAPEL_BANCO" r
    JOIN "DRAXO"."PAPEL_CONCEDIDO" g ON g."NOME_PAPEL" = r."NOME_PAPEL"
    WHERE r."NOME_PAPEL" = name AND g."NOME_USUARIO" = session_user::text;
    IF NOT FOUND THEN
        PERFORM "DRAXO".draxo_erro(1924, 'role ''' || coalesce(name, '') || ''' not granted or does not exist');
    END IF;
    IF stored.salt IS NULL OR stored.hash IS NULL OR stored.iterations IS NULL OR password IS NULL
       OR stored.iterations < 1
       OR "DRAXO".draxo_pbkdf2_sha256(convert_to(password, 'UTF8'), stored.salt,
                                      stored.iterations::integer) <> stored.hash THEN
        PERFORM "DRAXO".draxo_erro(1979, 'missing or invalid password for role ''' || name || '''');
    END IF;
END $fn$;
)sql";

}  // namespace

// The plant's tables must exist first: by default PostgreSQL checks a LANGUAGE sql body when the
// function is created, and permissao_empresa reads USUARIO_EMPRESA. Functions that such bodies
// call must precede them too, while PL/pgSQL bodies look up names only when run. CREATE OR REPLACE
// allows a repeated installation but cannot change a function's return type.
void installRoutines(PGconn* conn) {
    // Goes first because the text overloads in the session, address and accounting blocks are SQL
    // functions that call draxo_numero.
    exec(conn, kRaise);
    // The company is stored as the word 'NULL' because a setting holds only text, and an empty one
    // already reads as 0. The `false` given to set_config keeps the value beyond the current
    // transaction. permissao_empresa looks up session_user, so SET ROLE does not change whose
    // companies count; a NULL or fractional code gives 0.
    exec(conn, kSession);
    // With the format 'RUA-COLUNA-NIVEL' and the description '12-03-2', the part 'coluna' gives
    // '03'. The loop runs on after a match, so that a blank piece, an unknown name or a repeated
    // name later in the address still makes the whole result NULL. The piece is returned
    // untrimmed.
    exec(conn, kAddress);
    // In 'ORA-20101: Empresa 9 não cadastrada.' the code starts at 1, its digits at 1 + 4 and the
    // rest at 1 + 9; dropping the colon and trimming leaves the sentence alone. Other codes are
    // looked up as integers, so ORA-01924 is found as 1924, and a code without a row gets the
    // general message. A text without a code comes back unchanged.
    exec(conn, kErrors);
    // The pipe's name joins the process id with the session's start time, since process ids are
    // reused and a pipe can outlast its session. CONTABILIZA with a numeric company purges the
    // pipe before it checks the company, so a refused one leaves nothing pending. For a registered
    // company it must send the message before raising ORA-20100, because nothing after the raise
    // runs.
    exec(conn, kAccountingHead);
    // Built at installation because its rows come from C++: a change to demoInconsistencies
    // reaches the server only when the routines are installed again.
    exec(conn, gravaInconsistencia(conn));
    // The key derivation XORs its rounds as bit strings, because bytea has no XOR operator, then
    // writes eight 32-bit words as hex; lpad keeps leading zeros, so a word of ab12 becomes
    // 0000ab12. In check_role_password, session_user still names the login although the function
    // runs as its owner. The explicit NULL tests matter: comparing with NULL yields NULL, which IF
    // treats as false, so a NULL password would otherwise be accepted. Success is simply a return
    // without an error.
    exec(conn, kRolePassword);
}

}  // namespace plantdb::pg
