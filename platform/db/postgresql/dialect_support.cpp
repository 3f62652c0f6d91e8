#include "platform/db/postgresql/dialect_support.h"

#include <libpq-fe.h>

#include "platform/db/db_error.h"

namespace platform::db::postgresql {

namespace {

// Run as one script: every statement is CREATE OR REPLACE (or IF NOT EXISTS), so running it
// again changes nothing.
const char* const kScript = R"SQL(
CREATE SCHEMA IF NOT EXISTS ora_support;
GRANT USAGE ON SCHEMA ora_support TO PUBLIC;

-- The session's decimal character (the first of NLS_NUMERIC_CHARACTERS).
CREATE OR REPLACE FUNCTION ora_support.nls_decimal() RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT coalesce(nullif(left(current_setting('ora.nls_numeric_characters', true), 1), ''), '.')
$$;

-- A number as TO_CHAR(n) prints it: no trailing zeros, no leading zero before the point, the
-- session's decimal character.
CREATE OR REPLACE FUNCTION ora_support.num_text(n numeric) RETURNS text
LANGUAGE sql STABLE STRICT PARALLEL SAFE AS $$
  SELECT replace(regexp_replace(trim_scale(n)::text, '^(-?)0\.', '\1.'), '.', ora_support.nls_decimal())
$$;

-- An Oracle date format as the server's to_char/to_timestamp read it.
CREATE OR REPLACE FUNCTION ora_support.pg_format(fmt text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT replace(replace(upper(fmt), 'RRRR', 'YYYY'), 'RR', 'YY')
$$;

CREATE OR REPLACE FUNCTION ora_support.nls_date_format() RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT coalesce(nullif(current_setting('ora.nls_date_format', true), ''), 'DD-MON-RR')
$$;

-- ALTER SESSION SET <name> = <value> for the settings the conversions follow; the settings
-- the conversions do not read are accepted and ignored, as on the embedded backend.
CREATE OR REPLACE FUNCTION ora_support.nls_set(name text, value text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  IF name IS NULL OR value IS NULL THEN
    RAISE EXCEPTION USING MESSAGE = 'ORA-00912: NLS parameter value is missing', ERRCODE = 'P0001';
  ELSIF upper(name) = 'NLS_DATE_FORMAT' THEN
    PERFORM set_config('ora.nls_date_format', value, false);
  ELSIF upper(name) = 'NLS_NUMERIC_CHARACTERS' THEN
    IF length(value) <> 2 OR left(value, 1) = right(value, 1) OR value ~ '[0-9+<>-]' THEN
      RAISE EXCEPTION USING MESSAGE = 'ORA-12705: invalid or unknown NLS parameter value specified', ERRCODE = 'P0001';
    END IF;
    PERFORM set_config('ora.nls_numeric_characters', value, false);
  ELSIF upper(name) NOT IN ('NLS_DATE_LANGUAGE', 'NLS_TERRITORY', 'NLS_SORT', 'NLS_COMP') THEN
    RAISE EXCEPTION USING MESSAGE = 'ORA-00922: missing or invalid option: ' || upper(name), ERRCODE = 'P0001';
  END IF;
END
$$;

-- A date as text in the session's date format.
CREATE OR REPLACE FUNCTION ora_support.date_text(d timestamp) RETURNS text
LANGUAGE sql STABLE STRICT PARALLEL SAFE AS $$
  SELECT to_char(d, ora_support.pg_format(ora_support.nls_date_format()))
$$;

-- Volatile, so that the planner never folds the error into a statement ahead of its rows.
CREATE OR REPLACE FUNCTION ora_support.invalid_number() RETURNS numeric
LANGUAGE plpgsql VOLATILE PARALLEL SAFE AS $$
BEGIN
  RAISE EXCEPTION USING MESSAGE = 'ORA-01722: invalid number', ERRCODE = 'P0001';
END
$$;

-- TO_NUMBER(text): blanks around allowed, the session's decimal character reads as the point
-- (and a point is then none), anything else not a number is ORA-01722.
CREATE OR REPLACE FUNCTION ora_support.to_number(t text) RETURNS numeric
LANGUAGE sql STABLE STRICT PARALLEL SAFE AS $$
  SELECT CASE WHEN d = '.' AND t ~ '^\s*[-+]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]+)?\s*$'
              THEN btrim(t)::numeric
              WHEN d <> '.' AND position('.' IN t) = 0
                   AND replace(t, d, '.') ~ '^\s*[-+]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]+)?\s*$'
              THEN btrim(replace(t, d, '.'))::numeric
              ELSE ora_support.invalid_number() END
  FROM (SELECT ora_support.nls_decimal() AS d) s
$$;

-- TO_DATE(text [, format]): the session's date format when none is given.
CREATE OR REPLACE FUNCTION ora_support.to_date(t text, fmt text DEFAULT NULL) RETURNS timestamp(0)
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN t IS NULL THEN NULL
              ELSE to_timestamp(t, ora_support.pg_format(coalesce(fmt, ora_support.nls_date_format())))::timestamp(0)
         END
$$;

-- A date moved by a number of days, to whole seconds.
CREATE OR REPLACE FUNCTION ora_support.date_add(d timestamp, days numeric) RETURNS timestamp(0)
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT (d + round(days * 86400) * interval '1 second')::timestamp(0)
$$;

-- Days between two dates, with the time of day as the fraction.
CREATE OR REPLACE FUNCTION ora_support.date_diff(a timestamp, b timestamp) RETURNS numeric
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT extract(epoch FROM (a - b)) / 86400
$$;

-- ROUND and TRUNC of a date to a format's unit (DD when none is given).
CREATE OR REPLACE FUNCTION ora_support.date_unit(fmt text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE upper(coalesce(fmt, 'DD'))
           WHEN 'DD' THEN 'day' WHEN 'DDD' THEN 'day' WHEN 'J' THEN 'day'
           WHEN 'MM' THEN 'month' WHEN 'MON' THEN 'month' WHEN 'MONTH' THEN 'month'
           WHEN 'YYYY' THEN 'year' WHEN 'YY' THEN 'year' WHEN 'YEAR' THEN 'year' WHEN 'RRRR' THEN 'year'
           WHEN 'HH' THEN 'hour' WHEN 'HH24' THEN 'hour' WHEN 'MI' THEN 'minute'
           WHEN 'Q' THEN 'quarter'
         END
$$;

CREATE OR REPLACE FUNCTION ora_support.trunc_date(d timestamp, fmt text DEFAULT NULL) RETURNS timestamp(0)
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE unit text := ora_support.date_unit(fmt);
BEGIN
  IF d IS NULL THEN RETURN NULL; END IF;
  IF unit IS NULL THEN
    RAISE EXCEPTION USING MESSAGE = 'ORA-01898: too many precision specifiers', ERRCODE = 'P0001';
  END IF;
  RETURN date_trunc(unit, d);
END
$$;

-- Oracle's rounding points: the 16th of a month, July of a year, the 16th of a quarter's second
-- month, noon, half past the hour, 30 seconds.
CREATE OR REPLACE FUNCTION ora_support.round_date(d timestamp, fmt text DEFAULT NULL) RETURNS timestamp(0)
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE unit text := ora_support.date_unit(fmt);
DECLARE start timestamp;
BEGIN
  IF d IS NULL THEN RETURN NULL; END IF;
  IF unit IS NULL THEN
    RAISE EXCEPTION USING MESSAGE = 'ORA-01898: too many precision specifiers', ERRCODE = 'P0001';
  END IF;
  start := date_trunc(unit, d);
  RETURN CASE unit
    WHEN 'year' THEN CASE WHEN extract(month FROM d) >= 7 THEN start + interval '1 year' ELSE start END
    WHEN 'quarter' THEN CASE WHEN d >= start + interval '1 month 15 days' THEN start + interval '3 months' ELSE start END
    WHEN 'month' THEN CASE WHEN extract(day FROM d) >= 16 THEN start + interval '1 month' ELSE start END
    WHEN 'day' THEN CASE WHEN extract(hour FROM d) >= 12 THEN start + interval '1 day' ELSE start END
    WHEN 'hour' THEN CASE WHEN extract(minute FROM d) >= 30 THEN start + interval '1 hour' ELSE start END
    ELSE CASE WHEN extract(second FROM d) >= 30 THEN start + interval '1 minute' ELSE start END
  END;
END
$$;
)SQL";

}  // namespace

void installDialectSupport(PGconn* connection) {
    PGresult* r = PQexec(connection, kScript);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    std::string message = ok ? "" : PQresultErrorMessage(r);
    PQclear(r);
    if (!ok) throw DbError(0, "Installing the dialect support functions failed: " + message);
}

}  // namespace platform::db::postgresql
