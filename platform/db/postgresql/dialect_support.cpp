/*
 * Gives a PostgreSQL server Oracle's rules for numbers, dates, regular expressions and their error
 * codes, as functions and views in the schema ora_support. The script is a fixed text followed by
 * functions generated from the C++ tables of names and error words. supportScript() joins these
 * parts once, dialectSupportVersion() hashes the result, and installDialectSupport() sends it with
 * a version() function that returns the hash. At run time the functions share the session's
 * ora.nls_* settings, which nls_set writes and the conversions read.
 */
#include "platform/db/postgresql/dialect_support.h"

#include <libpq-fe.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/db/db_error.h"
#include "platform/db/oracle/formats.h"
#include "platform/db/oracle/regexp.h"

namespace platform::db::postgresql {

namespace {

// Run as one script: every statement is CREATE OR REPLACE (or IF NOT EXISTS), so running it
// again changes nothing.
const char* const kScript = R"SQL(
-- Functions refer to ones created further down.
SELECT set_config('check_function_bodies', 'off', true);
CREATE SCHEMA IF NOT EXISTS ora_support;
GRANT USAGE ON SCHEMA ora_support TO PUBLIC;

-- Fails the statement with `message` ("ORA-nnnnn: ..."); volatile, so never evaluated ahead
-- of the rows.
CREATE OR REPLACE FUNCTION ora_support.fail(message text) RETURNS int
LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  RAISE EXCEPTION USING MESSAGE = message, ERRCODE = 'P0001';
END
$$;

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

-- The date language of an NLS value: 0 American, 1 Portuguese, 2 Spanish (the embedded
-- backend's DateLanguage); ORA-12705 for a language without names here.
CREATE OR REPLACE FUNCTION ora_support.nls_language(value text) RETURNS int
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
BEGIN
  CASE upper(value)
    WHEN 'AMERICAN', 'ENGLISH' THEN RETURN 0;
    WHEN 'BRAZILIAN PORTUGUESE', 'PORTUGUESE' THEN RETURN 1;
    WHEN 'SPANISH', 'LATIN AMERICAN SPANISH', 'MEXICAN SPANISH' THEN RETURN 2;
    ELSE RAISE EXCEPTION USING MESSAGE = 'ORA-12705: Cannot access NLS data files or invalid environment specified', ERRCODE = 'P0001';
  END CASE;
END
$$;

-- The session's date language (NLS_DATE_LANGUAGE), as nls_language numbers it.
CREATE OR REPLACE FUNCTION ora_support.session_language() RETURNS int
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT coalesce(nullif(current_setting('ora.nls_date_language', true), ''), '0')::int
$$;

-- The session's group character (the second of NLS_NUMERIC_CHARACTERS).
CREATE OR REPLACE FUNCTION ora_support.nls_group() RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT coalesce(nullif(substr(current_setting('ora.nls_numeric_characters', true), 2, 1), ''), ',')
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
  ELSIF upper(name) IN ('NLS_DATE_LANGUAGE', 'NLS_LANGUAGE') THEN
    PERFORM set_config('ora.nls_date_language', ora_support.nls_language(value)::text, false);
  ELSIF upper(name) NOT IN ('NLS_TERRITORY', 'NLS_SORT', 'NLS_COMP') THEN
    RAISE EXCEPTION USING MESSAGE = 'ORA-00922: missing or invalid option: ' || upper(name), ERRCODE = 'P0001';
  END IF;
END
$$;

-- A date as text in the session's date format.
-- (The session's date language other than American takes the names of ora_support.format_date,
-- created below.)
CREATE OR REPLACE FUNCTION ora_support.date_text(d timestamp) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN ora_support.session_language() = 0
              THEN to_char(d, ora_support.pg_format(ora_support.nls_date_format()))
              ELSE ora_support.format_date(d, ora_support.nls_date_format(), ora_support.session_language()) END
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
              WHEN ora_support.session_language() <> 0
              THEN ora_support.parse_date(t, coalesce(fmt, ora_support.nls_date_format()), ora_support.session_language())
              ELSE to_timestamp(t, ora_support.pg_format(coalesce(fmt, ora_support.nls_date_format())))::timestamp(0)
         END
$$;

-- A date moved by a number of days, to whole seconds.
CREATE OR REPLACE FUNCTION ora_support.date_add(d timestamp, days numeric) RETURNS timestamp(0)
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT ora_support.in_calendar((d + round(days * 86400) * interval '1 second')::timestamp(0))
$$;

-- Raises ORA-<code>: <message>. The value refused is an argument so that the planner, which
-- folds calls of constants, never raises it ahead of the rows.
CREATE OR REPLACE FUNCTION ora_support.refuse(code int, message text, value anyelement) RETURNS anyelement
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
BEGIN
  RAISE EXCEPTION USING MESSAGE = 'ORA-' || lpad(code::text, 5, '0') || ': ' || message, ERRCODE = 'P0001';
END
$$;

-- A date computed past the year 9999 (or before 4713 BC) is refused. (The checks of one
-- expression are not STRICT, so that the planner writes them into the statement.)
CREATE OR REPLACE FUNCTION ora_support.in_calendar(d timestamp) RETURNS timestamp(0)
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN d IS NULL OR (d < '10000-01-01' AND d >= '4712-01-01 BC') THEN d
              ELSE ora_support.refuse(1841, '(full) year must be between -4713 and +9999, and not be 0', d) END
$$;

-- Text over 4000 bytes is refused where Oracle refuses it (a concatenation).
CREATE OR REPLACE FUNCTION ora_support.short_text(t text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN octet_length(t) > 4000
              THEN ora_support.refuse(1489, 'result of string concatenation is too long', t) ELSE t END
$$;

-- Days between two dates, with the time of day as the fraction, divided as NUMBER divides.
CREATE OR REPLACE FUNCTION ora_support.date_diff(a timestamp, b timestamp) RETURNS numeric
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT ora_support.div(extract(epoch FROM (a - b)), 86400)
$$;


-- ---- Numbers as Oracle's NUMBER keeps them -------------------------------------------------

-- The power of ten of a number's leading digit (0 for 1..9.99, -1 for .1..0.99); NULL for 0.
-- One expression, not STRICT: the planner writes it into the functions that call it.
CREATE OR REPLACE FUNCTION ora_support.lead_power(x numeric) RETURNS int
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN x = 0 THEN NULL
              WHEN abs(x) < 1 THEN 1 - length(abs(x)::text) + length(ltrim(substr(abs(x)::text, 3), '0'))
              ELSE strpos(abs(x)::text || '.', '.') - 2 END
$$;

-- An exact value kept as NUMBER keeps it: 20 base-100 digits below the leading digit's pair of
-- decimal places (40 significant digits, or 39 when the leading digit sits at an even power of
-- ten), rounded half away from zero; below 1e-130 is zero, 1e126 and above overflow.
CREATE OR REPLACE FUNCTION ora_support.num(x numeric) RETURNS numeric
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE lead int := ora_support.lead_power(x);
BEGIN
  IF lead IS NULL OR lead < -130 THEN RETURN 0; END IF;
  IF lead >= 126 THEN
    RAISE EXCEPTION USING MESSAGE = 'ORA-01426: numeric overflow', ERRCODE = 'P0001';
  END IF;
  RETURN trim_scale(round(x, 38 - 2 * floor(lead / 2.0)::int));
END
$$;

-- a / b as NUMBER divides: the quotient truncated exactly below 43 significant digits, then
-- kept as num() keeps it (truncating first cannot move the final rounding).
-- (num() is written out here: a call of one PL/pgSQL function from another costs as much as
-- the division.)
CREATE OR REPLACE FUNCTION ora_support.div(a numeric, b numeric) RETURNS numeric
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE k int; q numeric; lead int;
BEGIN
  IF b = 0 THEN
    RAISE EXCEPTION USING MESSAGE = 'ORA-01476: divisor is equal to zero', ERRCODE = 'P0001';
  END IF;
  IF a = 0 THEN RETURN 0; END IF;
  k := 45 + ora_support.lead_power(b) - ora_support.lead_power(a);
  q := div(a * ('1e' || k)::numeric, b) * ('1e' || -k)::numeric;
  lead := ora_support.lead_power(q);
  IF lead < -130 THEN RETURN 0; END IF;
  IF lead >= 126 THEN
    RAISE EXCEPTION USING MESSAGE = 'ORA-01426: numeric overflow', ERRCODE = 'P0001';
  END IF;
  RETURN trim_scale(round(q, 38 - 2 * floor(lead / 2.0)::int));
END
$$;

-- A value as it is, evaluated for each row (STABLE and PL/pgSQL, never folded by the planner).
CREATE OR REPLACE FUNCTION ora_support.when_written(x numeric) RETURNS numeric
LANGUAGE plpgsql STABLE PARALLEL SAFE AS $$
BEGIN
  RETURN x;
END
$$;

-- An argument with enough decimal places that the server's SQRT, EXP, LN, LOG and POWER give
-- NUMBER's digits (their result scale follows the argument's).
CREATE OR REPLACE FUNCTION ora_support.wide(x numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT round(x, greatest(scale(x), 90))
$$;

-- The variance of a group's values exactly, (n·Σx² − (Σx)²) / (n·(n − 1)) for a sample (n² for
-- the population), rounded once as NUMBER divides: the same answer whatever order the rows come
-- in. kind 0: of the population; 1: of a sample (NULL for one value); 2: VARIANCE (0 for one).
CREATE OR REPLACE FUNCTION ora_support.variance(v numeric[], kind int) RETURNS numeric
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE n numeric := 0; total numeric := 0; squares numeric := 0; x numeric;
BEGIN
  FOREACH x IN ARRAY v LOOP
    IF x IS NOT NULL THEN
      n := n + 1;
      total := total + x;
      squares := squares + x * x;
    END IF;
  END LOOP;
  IF n = 0 OR (n = 1 AND kind = 1) THEN RETURN NULL; END IF;
  IF n = 1 THEN RETURN 0; END IF;
  RETURN ora_support.div(n * squares - total * total, n * CASE WHEN kind = 0 THEN n ELSE n - 1 END);
END
$$;

-- The middle value of a group's values, or the mean of the two middle ones.
CREATE OR REPLACE FUNCTION ora_support.median(v numeric[]) RETURNS numeric
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT CASE WHEN n = 0 THEN NULL
              WHEN n % 2 = 1 THEN s[(n + 1) / 2]
              ELSE ora_support.div(ora_support.num(s[n / 2] + s[n / 2 + 1]), 2) END
  FROM (SELECT array_agg(x ORDER BY x) AS s, count(*)::int AS n
        FROM unnest(v) AS x WHERE x IS NOT NULL) AS sorted
$$;

-- TO_CHAR(n, format) with the decimal and group characters given: D and G print them.
CREATE OR REPLACE FUNCTION ora_support.to_char_num(n numeric, fmt text, decimal_char text, group_char text) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT ora_support.number_field(
           CASE WHEN NOT ora_support.number_model(fmt) THEN NULL
                WHEN fmt ~ '[DGdg]' THEN translate(to_char(n, translate(fmt, 'DGdg', '.,.,')), ',.', group_char || decimal_char)
                ELSE to_char(n, fmt) END)
$$;

-- Whether a number format holds only the models the conversions know (9 0 , . G D, FM first,
-- S first or last, MI or PR last, one decimal character); ORA-01481 for any other.
CREATE OR REPLACE FUNCTION ora_support.number_model(fmt text) RETURNS boolean
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
BEGIN
  IF upper(fmt) !~ '^(FM)?(S[09,.GD]*(MI|PR)?|[09,.GD]*(MI|PR|S)?)$'
     OR length(regexp_replace(upper(fmt), '[^.D]', '', 'g')) > 1 THEN
    RAISE EXCEPTION USING MESSAGE = 'ORA-01481: invalid number format model', ERRCODE = 'P0001';
  END IF;
  RETURN true;
END
$$;

-- A number that does not fit its format fills the whole field with '#', the sign's place too.
CREATE OR REPLACE FUNCTION ora_support.number_field(t text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN strpos(t, '#') > 0 THEN repeat('#', length(t)) ELSE t END
$$;

-- ASCII: the first character's bytes in the database's character set (UTF-8) as one number.
CREATE OR REPLACE FUNCTION ora_support.ascii(t text) RETURNS numeric
LANGUAGE sql STABLE STRICT PARALLEL SAFE AS $$
  SELECT ('x' || lpad(encode(convert_to(left(t, 1), 'UTF8'), 'hex'), 16, '0'))::bit(64)::bigint::numeric
$$;

-- TO_NUMBER(text, format) with the decimal and group characters given: the text read by the
-- format, refused (ORA-01722) when it has more digits on either side of the decimal character
-- than the format holds.
CREATE OR REPLACE FUNCTION ora_support.to_number_fmt(t text, fmt text, decimal_char text, group_char text) RETURNS numeric
LANGUAGE plpgsql STABLE PARALLEL SAFE AS $$
DECLARE plain text; model text;
BEGIN
  IF t IS NULL OR fmt IS NULL THEN RETURN NULL; END IF;
  PERFORM ora_support.number_model(fmt);
  plain := CASE WHEN fmt ~ '[DGdg]' THEN translate(btrim(t), decimal_char || group_char, '.,') ELSE btrim(t) END;
  model := translate(upper(fmt), 'DG', '.,');
  IF length(regexp_replace(split_part(plain, '.', 1), '[^0-9]', '', 'g'))
       > length(regexp_replace(split_part(model, '.', 1), '[^09]', '', 'g'))
     OR length(regexp_replace(split_part(plain, '.', 2), '[^0-9]', '', 'g'))
       > length(regexp_replace(split_part(model, '.', 2), '[^09]', '', 'g')) THEN
    RAISE EXCEPTION USING MESSAGE = 'ORA-01722: invalid number', ERRCODE = 'P0001';
  END IF;
  RETURN to_number(plain, model);
END
$$;

-- ---- Dates as Oracle prints and reads them --------------------------------------------------

CREATE OR REPLACE FUNCTION ora_support.date_error(code int, message text) RETURNS void
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
BEGIN
  RAISE EXCEPTION USING MESSAGE = 'ORA-' || lpad(code::text, 5, '0') || ': ' || message, ERRCODE = 'P0001';
END
$$;

-- Upper or lower case of ASCII letters and the accented Latin-1 ones, whatever the server's
-- locale.
CREATE OR REPLACE FUNCTION ora_support.letter_case(t text, up boolean) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT CASE WHEN up THEN translate(t, 'abcdefghijklmnopqrstuvwxyzàáâãäåæçèéêëìíîïðñòóôõöøùúûüýþ',
                                        'ABCDEFGHIJKLMNOPQRSTUVWXYZÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞ')
              ELSE translate(t, 'ABCDEFGHIJKLMNOPQRSTUVWXYZÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞ',
                                'abcdefghijklmnopqrstuvwxyzàáâãäåæçèéêëìíîïðñòóôõöøùúûüýþ') END
$$;

-- The letter case of a format element ("MON", "Mon", "mon") applied to an upper-case name:
-- capitalised words keep their first letter after a blank or a hyphen.
CREATE OR REPLACE FUNCTION ora_support.case_like(element text, name text) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE lowered text; result text := ''; start boolean := true; ch text;
BEGIN
  IF left(element, 1) ~ '^[A-Z]' AND substr(element, 2, 1) ~ '^[A-Z]' THEN RETURN name; END IF;
  lowered := ora_support.letter_case(name, false);
  IF left(element, 1) !~ '^[A-Z]' THEN RETURN lowered; END IF;
  FOREACH ch IN ARRAY regexp_split_to_array(lowered, '') LOOP
    result := result || CASE WHEN start THEN ora_support.letter_case(ch, true) ELSE ch END;
    start := ch IN (' ', '-');
  END LOOP;
  RETURN result;
END
$$;

-- English words of 0..9999 and beyond, for the SP suffix and YEAR.
CREATE OR REPLACE FUNCTION ora_support.spell(n int) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE words constant text[] := ora_support.number_words();
BEGIN
  IF n < 20 THEN RETURN words[n + 1]; END IF;
  IF n < 100 THEN
    RETURN words[19 + n / 10] || CASE WHEN n % 10 > 0 THEN '-' || words[n % 10 + 1] ELSE '' END;
  END IF;
  IF n < 1000 THEN
    RETURN words[n / 100 + 1] || ' HUNDRED' || CASE WHEN n % 100 > 0 THEN ' ' || ora_support.spell(n % 100) ELSE '' END;
  END IF;
  RETURN ora_support.spell(n / 1000) || ' THOUSAND' || CASE WHEN n % 1000 > 0 THEN ' ' || ora_support.spell(n % 1000) ELSE '' END;
END
$$;

-- The ordinal of spelled words: TWENTY-ONE -> TWENTY-FIRST.
CREATE OR REPLACE FUNCTION ora_support.spell_ordinal(n int) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE s text := ora_support.spell(n); w text[];
BEGIN
  FOREACH w SLICE 1 IN ARRAY ARRAY[['ONE', 'FIRST'], ['TWO', 'SECOND'], ['THREE', 'THIRD'], ['FIVE', 'FIFTH'],
                                   ['EIGHT', 'EIGHTH'], ['NINE', 'NINTH'], ['TWELVE', 'TWELFTH']] LOOP
    IF s = w[1] OR right(s, length(w[1]) + 1) IN ('-' || w[1], ' ' || w[1]) THEN
      RETURN left(s, length(s) - length(w[1])) || w[2];
    END IF;
  END LOOP;
  IF right(s, 1) = 'Y' THEN RETURN left(s, -1) || 'IETH'; END IF;
  RETURN s || 'TH';
END
$$;

-- A date format split into its elements, three entries each: the text as written (or the
-- literal text), the upper-case element name (empty for a literal) and the suffix (TH, SP, SPTH,
-- THSP as written). ORA-01821 for what is not a format.
CREATE OR REPLACE FUNCTION ora_support.date_elements(fmt text) RETURNS text[]
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
  names constant text[] := ARRAY['SSSSS', 'MONTH', 'YEAR', 'RRRR', 'YYYY', 'IYYY', 'HH24', 'HH12',
    'MON', 'DAY', 'DDD', 'YYY', 'IYY', 'RR', 'YY', 'MM', 'DD', 'DY', 'HH', 'MI', 'SS', 'AM', 'PM',
    'FM', 'CC', 'IW', 'IY', 'WW', 'RM', 'Q', 'J', 'W', 'Y', 'D', 'I'];
  result text[] := '{}';
  i int := 1; c text; e text; sfx text; stop int; found boolean;
BEGIN
  WHILE i <= length(fmt) LOOP
    c := substr(fmt, i, 1);
    IF c = '"' THEN
      stop := strpos(substr(fmt, i + 1), '"');
      IF stop = 0 THEN PERFORM ora_support.date_error(1821, 'date format not recognized'); END IF;
      result := result || ARRAY[substr(fmt, i + 1, stop - 1), '', ''];
      i := i + stop + 1;
    ELSIF c ~ '^[A-Za-z]' THEN
      found := false;
      FOREACH e IN ARRAY names LOOP
        IF upper(substr(fmt, i, length(e))) = e THEN
          found := true;
          EXIT;
        END IF;
      END LOOP;
      IF NOT found THEN PERFORM ora_support.date_error(1821, 'date format not recognized'); END IF;
      sfx := '';
      IF upper(substr(fmt, i + length(e), 4)) IN ('SPTH', 'THSP') THEN
        sfx := substr(fmt, i + length(e), 4);
      ELSIF upper(substr(fmt, i + length(e), 2)) IN ('SP', 'TH') THEN
        sfx := substr(fmt, i + length(e), 2);
      END IF;
      result := result || ARRAY[substr(fmt, i, length(e)), e, sfx];
      i := i + length(e) + length(sfx);
    ELSIF strpos(' /-,.;:', c) > 0 THEN
      result := result || ARRAY[c, '', ''];
      i := i + 1;
    ELSE
      PERFORM ora_support.date_error(1821, 'date format not recognized');
    END IF;
  END LOOP;
  RETURN result;
END
$$;

-- TO_CHAR(date, format) with the names of date language `lang` (nls_language's numbers).
CREATE OR REPLACE FUNCTION ora_support.format_date(d timestamp, fmt text, lang int) RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
  parts text[];
  k int; written text; n text; sfx text;
  fm boolean := false; result text := '';
  yr int; mo int; dd int; hr int; mi int; se int; wd int; doy int;
  v int; w int; list text[]; word text; hi int; lo int;
BEGIN
  IF d IS NULL OR fmt IS NULL THEN RETURN NULL; END IF;
  parts := ora_support.date_elements(fmt);
  yr := extract(year FROM d); mo := extract(month FROM d); dd := extract(day FROM d);
  hr := extract(hour FROM d); mi := extract(minute FROM d); se := floor(extract(second FROM d));
  wd := extract(dow FROM d); doy := extract(doy FROM d);
  FOR k IN 1 .. coalesce(array_length(parts, 1), 0) / 3 LOOP
    written := parts[3 * k - 2]; n := parts[3 * k - 1]; sfx := upper(parts[3 * k]);
    IF n = '' THEN result := result || written; CONTINUE; END IF;
    IF n = 'FM' THEN fm := NOT fm; CONTINUE; END IF;
    v := NULL;
    CASE n
      WHEN 'YYYY', 'RRRR' THEN v := yr; w := 4;
      WHEN 'YYY' THEN v := yr % 1000; w := 3;
      WHEN 'YY', 'RR' THEN v := yr % 100; w := 2;
      WHEN 'Y' THEN v := yr % 10; w := 1;
      WHEN 'CC' THEN v := (yr - 1) / 100 + 1; w := 2;
      WHEN 'Q' THEN v := (mo - 1) / 3 + 1; w := 1;
      WHEN 'MM' THEN v := mo; w := 2;
      WHEN 'WW' THEN v := (doy - 1) / 7 + 1; w := 2;
      WHEN 'IW' THEN v := extract(week FROM d); w := 2;
      WHEN 'IYYY' THEN v := extract(isoyear FROM d); w := 4;
      WHEN 'IYY' THEN v := extract(isoyear FROM d)::int % 1000; w := 3;
      WHEN 'IY' THEN v := extract(isoyear FROM d)::int % 100; w := 2;
      WHEN 'I' THEN v := extract(isoyear FROM d)::int % 10; w := 1;
      WHEN 'W' THEN v := (dd - 1) / 7 + 1; w := 1;
      WHEN 'DDD' THEN v := doy; w := 3;
      WHEN 'DD' THEN v := dd; w := 2;
      WHEN 'D' THEN v := wd + 1; w := 1;
      WHEN 'J' THEN v := (d::date - date '1899-12-30') + 2415019; w := 7;
      WHEN 'HH24' THEN v := hr; w := 2;
      WHEN 'HH', 'HH12' THEN v := CASE WHEN hr % 12 = 0 THEN 12 ELSE hr % 12 END; w := 2;
      WHEN 'MI' THEN v := mi; w := 2;
      WHEN 'SS' THEN v := se; w := 2;
      WHEN 'SSSSS' THEN v := hr * 3600 + mi * 60 + se; w := 5;
      ELSE NULL;
    END CASE;
    IF v IS NOT NULL THEN
      IF sfx LIKE 'SP%' OR sfx = 'THSP' THEN
        result := result || ora_support.case_like(written,
                    CASE WHEN sfx = 'SP' THEN ora_support.spell(v) ELSE ora_support.spell_ordinal(v) END);
      ELSE
        result := result || CASE WHEN fm OR length(v::text) >= w THEN v::text ELSE lpad(v::text, w, '0') END;
        IF sfx = 'TH' THEN
          result := result || ora_support.case_like(parts[3 * k],
                      CASE WHEN v % 100 BETWEEN 11 AND 13 THEN 'TH'
                           WHEN v % 10 = 1 THEN 'ST' WHEN v % 10 = 2 THEN 'ND'
                           WHEN v % 10 = 3 THEN 'RD' ELSE 'TH' END);
        END IF;
      END IF;
      CONTINUE;
    END IF;
    CASE n
      WHEN 'AM', 'PM' THEN
        word := CASE WHEN hr < 12 THEN 'AM' ELSE 'PM' END;
      WHEN 'MON' THEN
        word := (ora_support.date_names(lang, 1))[mo];
      WHEN 'MONTH' THEN
        list := ora_support.date_names(lang, 0);
        word := CASE WHEN fm THEN list[mo]
                     ELSE rpad(list[mo], (SELECT max(char_length(x)) FROM unnest(list) x)) END;
      WHEN 'RM' THEN
        word := (ARRAY['I', 'II', 'III', 'IV', 'V', 'VI', 'VII', 'VIII', 'IX', 'X', 'XI', 'XII'])[mo];
        IF NOT fm THEN word := rpad(word, 4); END IF;
      WHEN 'YEAR' THEN
        hi := yr / 100; lo := yr % 100;
        word := CASE WHEN (hi % 10 = 0 AND lo < 10) OR hi = 0 THEN ora_support.spell(yr)
                     ELSE ora_support.spell(hi) || ' ' || CASE WHEN lo = 0 THEN 'HUNDRED' ELSE ora_support.spell(lo) END END;
      WHEN 'DY' THEN
        word := (ora_support.date_names(lang, 3))[wd + 1];
      ELSE
        list := ora_support.date_names(lang, 2);
        word := CASE WHEN fm THEN list[wd + 1]
                     ELSE rpad(list[wd + 1], (SELECT max(char_length(x)) FROM unnest(list) x)) END;
    END CASE;
    result := result || ora_support.case_like(written, word);
  END LOOP;
  RETURN result;
END
$$;

-- TRUNC and ROUND of a date to a format's unit (DD when none is given): the start of the
-- period holding it, or for ROUND the nearer of that start and the next one (months turn on the
-- 16th, quarters on the 16th of their second month, years on 1 July, centuries in their 51st
-- year; fixed-length periods at their middle).
CREATE OR REPLACE FUNCTION ora_support.cut_date(d timestamp, fmt text, up boolean) RETURNS timestamp(0)
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
  unit text := upper(btrim(coalesce(fmt, 'DD')));
  day timestamp; start timestamp; next timestamp; midpoint boolean := true;
  y int; m int; first int;
BEGIN
  IF d IS NULL THEN RETURN NULL; END IF;
  day := date_trunc('day', d); y := extract(year FROM d); m := extract(month FROM d);
  IF unit = 'MI' THEN
    start := date_trunc('minute', d); next := start + interval '1 minute';
  ELSIF unit IN ('HH', 'HH12', 'HH24') THEN
    start := date_trunc('hour', d); next := start + interval '1 hour';
  ELSIF unit IN ('DD', 'DDD', 'J') THEN
    start := day; next := day + interval '1 day';
  ELSIF unit IN ('DAY', 'DY', 'D') THEN
    start := day - extract(dow FROM day)::int * interval '1 day'; next := start + interval '7 days';
  ELSIF unit = 'IW' THEN
    start := date_trunc('week', day); next := start + interval '7 days';
  ELSIF unit = 'WW' THEN
    start := day - ((day::date - make_date(y, 1, 1)) % 7) * interval '1 day'; next := start + interval '7 days';
  ELSIF unit = 'W' THEN
    start := day - ((day::date - make_date(y, m, 1)) % 7) * interval '1 day'; next := start + interval '7 days';
  ELSIF unit IN ('MM', 'MON', 'MONTH', 'RM') THEN
    start := date_trunc('month', d); next := start + interval '1 month'; midpoint := false;
    IF up AND extract(day FROM d) >= 16 THEN start := next; END IF;
  ELSIF unit = 'Q' THEN
    first := (m - 1) / 3 * 3 + 1;
    start := make_date(y, first, 1); next := start + interval '3 months'; midpoint := false;
    IF up AND (m > first + 1 OR (m = first + 1 AND extract(day FROM d) >= 16)) THEN start := next; END IF;
  ELSIF unit IN ('YYYY', 'SYYYY', 'YEAR', 'SYEAR', 'YYY', 'YY', 'Y') THEN
    start := make_date(y, 1, 1); next := start + interval '1 year'; midpoint := false;
    IF up AND m >= 7 THEN start := next; END IF;
  ELSIF unit IN ('IYYY', 'IYY', 'IY', 'I') THEN
    -- The ISO year starts on the Monday of the week holding 4 January.
    start := date_trunc('week', make_date(y, 1, 4)::timestamp);
    IF day < start THEN
      y := y - 1;
    ELSIF day >= date_trunc('week', make_date(y + 1, 1, 4)::timestamp) THEN
      y := y + 1;
    END IF;
    start := date_trunc('week', make_date(y, 1, 4)::timestamp);
    next := date_trunc('week', make_date(y + 1, 1, 4)::timestamp); midpoint := false;
    IF up AND m >= 7 AND y = extract(year FROM d) THEN start := next; END IF;
  ELSIF unit IN ('CC', 'SCC') THEN
    first := (y - 1) / 100 * 100 + 1;
    start := make_date(first, 1, 1); next := make_date(first + 100, 1, 1); midpoint := false;
    IF up AND (y - 1) % 100 >= 50 THEN start := next; END IF;
  ELSE
    RAISE EXCEPTION USING MESSAGE = 'ORA-01898: too many precision specifiers', ERRCODE = 'P0001';
  END IF;
  IF up AND midpoint AND d - start >= (next - start) / 2 THEN start := next; END IF;
  IF extract(year FROM start) > 9999 THEN
    RAISE EXCEPTION USING MESSAGE = 'ORA-01841: (full) year must be between -4713 and +9999, and not be 0', ERRCODE = 'P0001';
  END IF;
  RETURN start;
END
$$;

-- MONTHS_BETWEEN: whole months for the same day of the month or two month ends, else the rest
-- counted in 31-day months, times of day included.
CREATE OR REPLACE FUNCTION ora_support.months_between(a timestamp, b timestamp) RETURNS numeric
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT CASE WHEN extract(day FROM a) = extract(day FROM b)
                   OR (a::date = (date_trunc('month', a) + interval '1 month - 1 day')::date
                       AND b::date = (date_trunc('month', b) + interval '1 month - 1 day')::date)
              THEN months
              ELSE ora_support.num(months + ora_support.div(
                     extract(epoch FROM a - date_trunc('month', a)) - extract(epoch FROM b - date_trunc('month', b)),
                     31 * 86400)) END
  FROM (SELECT ((extract(year FROM a) - extract(year FROM b)) * 12 + extract(month FROM a) - extract(month FROM b))::numeric AS months) s
$$;

-- TO_DATE(text, format) with the names of date language `lang`: each element read and checked
-- as the embedded backend reads it (a Julian day and the seconds of the day against the other
-- elements naming the same part; elements only printed are refused).
CREATE OR REPLACE FUNCTION ora_support.parse_date(t text, fmt text, lang int) RETURNS timestamp(0)
LANGUAGE plpgsql STABLE PARALLEL SAFE AS $$
DECLARE
  parts text[]; k int; n text; i int := 1; len int;
  yr int := extract(year FROM localtimestamp); mo int := extract(month FROM localtimestamp);
  dd int := 1; hr int := 0; mi int := 0; se int := 0;
  pm boolean := false; meridian boolean := false;
  has_year boolean := false; has_month boolean := false; has_day boolean := false;
  has_hour boolean := false; has_minute boolean := false; has_second boolean := false;
  julian int := -1; seconds int := -1; digits text; width int; y int; rest text; m int; found int;
  months text[]; briefs text[]; jd date;
BEGIN
  IF t IS NULL OR fmt IS NULL THEN RETURN NULL; END IF;
  parts := ora_support.date_elements(fmt);
  len := length(t);
  FOR k IN 1 .. coalesce(array_length(parts, 1), 0) / 3 LOOP
    EXIT WHEN i > len;  -- a shorter text leaves the rest at its defaults
    n := parts[3 * k - 1];
    IF n = '' THEN
      -- Punctuation in the format matches any punctuation or blank in the text.
      WHILE i <= len AND substr(t, i, 1) = ' ' LOOP i := i + 1; END LOOP;
      IF i <= len AND substr(t, i, 1) !~ '^[A-Za-z0-9]' THEN i := i + 1; END IF;
      CONTINUE;
    END IF;
    CONTINUE WHEN n = 'FM';
    has_year := has_year OR n IN ('YYYY', 'RRRR', 'YY', 'RR');
    has_month := has_month OR n IN ('MM', 'MON', 'MONTH');
    has_day := has_day OR n = 'DD';
    has_hour := has_hour OR n IN ('HH24', 'HH', 'HH12');
    has_minute := has_minute OR n = 'MI';
    has_second := has_second OR n = 'SS';
    IF n IN ('Q', 'CC', 'WW', 'IW', 'W', 'YEAR', 'IYYY', 'IYY', 'IY', 'I') THEN
      PERFORM ora_support.date_error(1820, 'format code cannot appear in date input format');
    END IF;
    WHILE i <= len AND substr(t, i, 1) = ' ' LOOP i := i + 1; END LOOP;
    IF n IN ('AM', 'PM') THEN
      IF upper(substr(t, i, 2)) NOT IN ('AM', 'PM') THEN
        PERFORM ora_support.date_error(1855, 'AM/A.M. or PM/P.M. required');
      END IF;
      pm := upper(substr(t, i, 2)) = 'PM'; meridian := true; i := i + 2;
      CONTINUE;
    END IF;
    IF n IN ('MON', 'MONTH') THEN
      rest := ora_support.letter_case(substr(t, i), true);
      months := ora_support.date_names(lang, 0); briefs := ora_support.date_names(lang, 1);
      found := 0;
      FOR m IN 1 .. 12 LOOP
        IF left(rest, length(months[m])) = months[m] THEN
          found := m; i := i + length(months[m]); EXIT;
        ELSIF left(rest, length(briefs[m])) = briefs[m] THEN
          found := m; i := i + length(briefs[m]); EXIT;
        END IF;
      END LOOP;
      IF found = 0 THEN PERFORM ora_support.date_error(1843, 'not a valid month'); END IF;
      mo := found;
      CONTINUE;
    END IF;
    IF n NOT IN ('YYYY', 'RRRR', 'YY', 'RR', 'MM', 'DD', 'HH24', 'HH', 'HH12', 'MI', 'SS', 'J', 'SSSSS') THEN
      PERFORM ora_support.date_error(1821, 'date format not recognized');
    END IF;
    width := CASE n WHEN 'YYYY' THEN 4 WHEN 'RRRR' THEN 4 WHEN 'J' THEN 7 WHEN 'SSSSS' THEN 5 ELSE 2 END;
    digits := substring(substr(t, i, width) FROM '^[0-9]+');
    IF digits IS NULL THEN
      PERFORM ora_support.date_error(1858, 'a non-numeric character was found where a numeric was expected');
    END IF;
    i := i + length(digits);
    y := digits::int;
    CASE n
      WHEN 'YYYY', 'RRRR' THEN yr := y;
      WHEN 'RR' THEN yr := y + CASE WHEN y < 50 THEN 2000 ELSE 1900 END;
      WHEN 'YY' THEN yr := extract(year FROM localtimestamp)::int / 100 * 100 + y;
      WHEN 'MM' THEN mo := y;
      WHEN 'DD' THEN dd := y;
      WHEN 'HH24', 'HH', 'HH12' THEN hr := y;
      WHEN 'MI' THEN mi := y;
      WHEN 'SS' THEN se := y;
      WHEN 'J' THEN julian := y;
      ELSE seconds := y;
    END CASE;
  END LOOP;
  WHILE i <= len AND substr(t, i, 1) = ' ' LOOP i := i + 1; END LOOP;
  IF i <= len THEN
    PERFORM ora_support.date_error(1830, 'date format picture ends before converting entire input string');
  END IF;
  IF meridian THEN
    IF hr < 1 OR hr > 12 THEN PERFORM ora_support.date_error(1849, 'hour must be between 1 and 12'); END IF;
    hr := hr % 12 + CASE WHEN pm THEN 12 ELSE 0 END;
  END IF;
  IF seconds >= 0 THEN
    IF seconds > 86399 THEN PERFORM ora_support.date_error(1853, 'seconds in day must be between 0 and 86399'); END IF;
    IF has_hour AND hr <> seconds / 3600 THEN PERFORM ora_support.date_error(1836, 'hour conflicts with seconds in day'); END IF;
    IF has_minute AND mi <> seconds / 60 % 60 THEN PERFORM ora_support.date_error(1837, 'minutes of hour conflicts with seconds in day'); END IF;
    IF has_second AND se <> seconds % 60 THEN PERFORM ora_support.date_error(1838, 'seconds of minute conflicts with seconds in day'); END IF;
    hr := seconds / 3600; mi := seconds / 60 % 60; se := seconds % 60;
  END IF;
  IF julian >= 0 THEN
    IF julian < 1 OR julian > 5373484 THEN PERFORM ora_support.date_error(1854, 'julian date must be between 1 and 5373484'); END IF;
    jd := date '1899-12-30' + (julian - 2415019);
    IF has_year AND yr <> extract(year FROM jd) THEN PERFORM ora_support.date_error(1831, 'year conflicts with Julian date'); END IF;
    IF has_month AND mo <> extract(month FROM jd) THEN PERFORM ora_support.date_error(1833, 'month conflicts with Julian date'); END IF;
    IF has_day AND dd <> extract(day FROM jd) THEN PERFORM ora_support.date_error(1834, 'day of month conflicts with Julian date'); END IF;
    IF hr > 23 THEN PERFORM ora_support.date_error(1850, 'hour must be between 0 and 23'); END IF;
    IF mi > 59 THEN PERFORM ora_support.date_error(1851, 'minutes must be between 0 and 59'); END IF;
    IF se > 59 THEN PERFORM ora_support.date_error(1852, 'seconds must be between 0 and 59'); END IF;
    RETURN jd + make_interval(hours => hr, mins => mi, secs => se);
  ELSE
    IF mo < 1 OR mo > 12 THEN PERFORM ora_support.date_error(1843, 'not a valid month'); END IF;
    IF dd < 1 OR dd > 31 THEN PERFORM ora_support.date_error(1847, 'day of month must be between 1 and last day of month'); END IF;
    IF dd > extract(day FROM make_date(2000, mo, 1) + interval '1 month - 1 day')
       OR (mo = 2 AND dd = 29 AND NOT (yr % 4 = 0 AND (yr % 100 <> 0 OR yr % 400 = 0))) THEN
      PERFORM ora_support.date_error(1839, 'date not valid for month specified');
    END IF;
  END IF;
  IF hr > 23 THEN PERFORM ora_support.date_error(1850, 'hour must be between 0 and 23'); END IF;
  IF mi > 59 THEN PERFORM ora_support.date_error(1851, 'minutes must be between 0 and 59'); END IF;
  IF se > 59 THEN PERFORM ora_support.date_error(1852, 'seconds must be between 0 and 59'); END IF;
  IF yr < 1 OR yr > 9999 THEN
    PERFORM ora_support.date_error(1841, '(full) year must be between -4713 and +9999, and not be 0');
  END IF;
  RETURN make_timestamp(yr, mo, dd, hr, mi, se);
END
$$;

-- ---- Regular expressions: Oracle's patterns for the server's regexp_* functions -------------
-- The embedded backend's rewriting (platform/db/oracle/regexp.cpp), for a pattern or match
-- parameter that is no literal; a literal one is rewritten before the statement is sent.

-- The server's flags for a match parameter: i or c (the last wins), w for m; ORA-01760 for a
-- letter other than i c n m x.
CREATE OR REPLACE FUNCTION ora_support.regexp_flags(letters text) RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
  ignore_case boolean := false;
  lines boolean := false;
  c text;
BEGIN
  FOR k IN 1 .. coalesce(length(letters), 0) LOOP
    c := substr(letters, k, 1);
    CASE c
      WHEN 'i' THEN ignore_case := true;
      WHEN 'c' THEN ignore_case := false;
      WHEN 'm' THEN lines := true;
      WHEN 'n', 'x' THEN NULL;
      ELSE PERFORM ora_support.regexp_error(1760);
    END CASE;
  END LOOP;
  RETURN CASE WHEN ignore_case THEN 'i' ELSE 'c' END || CASE WHEN lines THEN 'w' ELSE '' END;
END
$$;

-- Oracle's pattern as the engine's; NULL for NULL. ORA-01760 for the match parameter first,
-- then ORA-12722..12729 as the embedded backend raises them.
CREATE OR REPLACE FUNCTION ora_support.regexp_pattern(p text, letters text) RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
  dot_all boolean := strpos(coalesce(letters, ''), 'n') > 0;
  extended boolean := strpos(coalesce(letters, ''), 'x') > 0;
  n int := coalesce(length(p), 0);
  i int := 1;
  c text;
  d text;
  result text := '';
  opened int[] := '{}';
  closed int[] := '{}';
  groups int := 0;
  quantifiable boolean := false;
  quantifier text;
  k int;
  low numeric;
  high numeric;
  digits text;
  first boolean;
  after_range boolean;
  r int;
BEGIN
  IF n = 0 THEN RETURN NULL; END IF;
  PERFORM ora_support.regexp_flags(letters);
  WHILE i <= n LOOP
    c := substr(p, i, 1);
    quantifier := NULL;
    IF extended AND c IN (' ', chr(9), chr(10), chr(11), chr(12), chr(13)) THEN
      i := i + 1;
    ELSIF c = '\' THEN
      IF i = n THEN PERFORM ora_support.regexp_error(12722); END IF;
      d := substr(p, i + 1, 1);
      i := i + 2;
      IF ascii(d) BETWEEN 48 AND 57 THEN
        IF d = '0' OR NOT (d::int = ANY (closed)) THEN PERFORM ora_support.regexp_error(12727); END IF;
        result := result || '(?:\' || d || ')';
        quantifiable := true;
      ELSIF d IN ('d', 'D', 's', 'S', 'w', 'W') THEN
        result := result || '\' || d;
        quantifiable := true;
      ELSIF d IN ('A', 'z', 'Z') THEN
        result := result || CASE d WHEN 'A' THEN '\A' WHEN 'z' THEN '\Z' ELSE '(?=\n?\Z)' END;
        quantifiable := false;
      ELSIF ascii(d) >= 128 OR (ascii(d) BETWEEN 48 AND 57) OR (ascii(d) BETWEEN 65 AND 90)
            OR (ascii(d) BETWEEN 97 AND 122) THEN
        result := result || d;
        quantifiable := true;
      ELSE
        result := result || '\' || d;
        quantifiable := true;
      END IF;
    ELSIF c = '.' THEN
      result := result || CASE WHEN dot_all THEN '.' ELSE '[^\n]' END;
      quantifiable := true;
      i := i + 1;
    ELSIF c = '(' THEN
      groups := groups + 1;
      opened := opened || groups;
      result := result || '(';
      quantifiable := false;
      i := i + 1;
    ELSIF c = ')' THEN
      IF cardinality(opened) = 0 THEN PERFORM ora_support.regexp_error(12725); END IF;
      closed := closed || opened[cardinality(opened)];
      opened := opened[1:cardinality(opened) - 1];
      result := result || ')';
      quantifiable := true;
      i := i + 1;
    ELSIF c IN ('|', '^', '$') THEN
      result := result || c;
      quantifiable := false;
      i := i + 1;
    ELSIF c IN ('*', '+', '?') THEN
      quantifier := c;
      i := i + 1;
    ELSIF c = '{' THEN
      IF i = n OR NOT (ascii(substr(p, i + 1, 1)) BETWEEN 48 AND 57) THEN
        result := result || '\{';
        quantifiable := true;
        i := i + 1;
      ELSE
        k := i + 1;
        digits := substring(substr(p, k) FROM '^[0-9]+');
        low := digits::numeric;
        IF low > 255 THEN PERFORM ora_support.regexp_error(12722); END IF;
        k := k + length(digits);
        high := low;
        IF substr(p, k, 1) = ',' THEN
          k := k + 1;
          digits := substring(substr(p, k) FROM '^[0-9]+');
          IF digits IS NULL THEN
            high := -1;
          ELSE
            high := digits::numeric;
            IF high > 255 THEN PERFORM ora_support.regexp_error(12722); END IF;
            k := k + length(digits);
          END IF;
        END IF;
        IF k > n OR substr(p, k, 1) <> '}' OR (high >= 0 AND high < low) THEN
          PERFORM ora_support.regexp_error(12722);
        END IF;
        quantifier := substr(p, i, k + 1 - i);
        i := k + 1;
      END IF;
    ELSIF c = '[' THEN
      result := result || '[';
      i := i + 1;
      IF substr(p, i, 1) = '^' THEN result := result || '^'; i := i + 1; END IF;
      first := true;
      after_range := false;
      LOOP
        IF i > n THEN PERFORM ora_support.regexp_error(12726); END IF;
        c := substr(p, i, 1);
        IF c = ']' AND NOT first THEN i := i + 1; EXIT; END IF;
        first := false;
        IF c = '[' AND i < n AND substr(p, i + 1, 1) IN (':', '=', '.') THEN
          d := substr(p, i + 1, 1);
          r := strpos(substr(p, i + 2), d || ']');
          IF r = 0 THEN PERFORM ora_support.regexp_error(12726); END IF;
          IF d = ':' AND substr(p, i + 2, r - 1) NOT IN ('alpha', 'alnum', 'digit', 'lower', 'upper',
              'space', 'punct', 'print', 'graph', 'cntrl', 'xdigit', 'blank') THEN
            PERFORM ora_support.regexp_error(12729);
          END IF;
          result := result || substr(p, i, r + 3);
          i := i + r + 3;
          IF i < n AND substr(p, i, 1) = '-' AND substr(p, i + 1, 1) <> ']' THEN
            PERFORM ora_support.regexp_error(12728);
          END IF;
          after_range := false;
          CONTINUE;
        END IF;
        IF c = '-' AND after_range AND i < n AND substr(p, i + 1, 1) <> ']' THEN
          PERFORM ora_support.regexp_error(12728);
        END IF;
        i := i + 1;
        after_range := false;
        IF i < n AND substr(p, i, 1) = '-' AND substr(p, i + 1, 1) <> ']' THEN
          IF substr(p, i + 1, 1) = '[' AND i + 2 <= n AND substr(p, i + 2, 1) = ':' THEN
            PERFORM ora_support.regexp_error(12728);
          END IF;
          d := substr(p, i + 1, 1);
          IF ascii(d) < ascii(c) THEN PERFORM ora_support.regexp_error(12728); END IF;
          result := result || replace(c, '\', '\\') || '-' || replace(d, '\', '\\');
          i := i + 2;
          after_range := true;
          CONTINUE;
        END IF;
        result := result || replace(c, '\', '\\');
      END LOOP;
      result := result || ']';
      quantifiable := true;
    ELSE
      result := result || c;
      quantifiable := true;
      i := i + 1;
    END IF;
    IF quantifier IS NOT NULL THEN
      IF NOT quantifiable THEN PERFORM ora_support.regexp_error(12722); END IF;
      result := result || quantifier;
      IF substr(p, i, 1) = '?' THEN result := result || '?'; i := i + 1; END IF;
      quantifiable := false;
    END IF;
  END LOOP;
  IF cardinality(opened) > 0 THEN PERFORM ora_support.regexp_error(12725); END IF;
  RETURN result;
END
$$;

-- ---- The dictionary views over the session's schema (the first of its search path) ----------

CREATE OR REPLACE VIEW ora_support."USER_TABLES" AS
  SELECT c.relname::text AS "TABLE_NAME"
  FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
  WHERE c.relkind IN ('r', 'p') AND n.nspname = current_schema();

CREATE OR REPLACE VIEW ora_support."ALL_TABLES" AS
  SELECT n.nspname::text AS "OWNER", c.relname::text AS "TABLE_NAME"
  FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
  WHERE c.relkind IN ('r', 'p') AND n.nspname = current_schema();

CREATE OR REPLACE VIEW ora_support."USER_TAB_COLUMNS" AS
  SELECT c.relname::text AS "TABLE_NAME", a.attname::text AS "COLUMN_NAME",
         CASE t.typname WHEN 'numeric' THEN 'NUMBER' WHEN 'varchar' THEN 'VARCHAR2'
                        WHEN 'bpchar' THEN 'CHAR' WHEN 'timestamp' THEN 'DATE' WHEN 'date' THEN 'DATE'
                        WHEN 'bytea' THEN 'BLOB' WHEN 'text' THEN 'CLOB'
                        ELSE upper(t.typname) END AS "DATA_TYPE",
         CAST(CASE WHEN t.typname = 'numeric' THEN 22 WHEN t.typname IN ('timestamp', 'date') THEN 7
                   WHEN t.typname IN ('varchar', 'bpchar') AND a.atttypmod > 4 THEN a.atttypmod - 4
              END AS NUMERIC) AS "DATA_LENGTH",
         CAST(CASE WHEN t.typname = 'numeric' AND a.atttypmod > 0 THEN ((a.atttypmod - 4) >> 16) & 65535 END AS NUMERIC) AS "DATA_PRECISION",
         CAST(CASE WHEN t.typname = 'numeric' AND a.atttypmod > 0 THEN (a.atttypmod - 4) & 65535 END AS NUMERIC) AS "DATA_SCALE",
         CASE WHEN a.attnotnull THEN 'N' ELSE 'Y' END AS "NULLABLE",
         CAST(a.attnum AS NUMERIC) AS "COLUMN_ID"
  FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped
  JOIN pg_type t ON t.oid = a.atttypid JOIN pg_namespace n ON n.oid = c.relnamespace
  WHERE c.relkind IN ('r', 'p') AND n.nspname = current_schema();

GRANT SELECT ON ora_support."USER_TABLES", ora_support."ALL_TABLES", ora_support."USER_TAB_COLUMNS" TO PUBLIC;
)SQL";

// A text as an SQL literal (the names hold no quote, but the rule costs nothing).
std::string literal(const std::string& text) {
    // The result goes into function bodies delimited by $$, so doubling quotes is enough only
    // while the text holds no "$$", which would end the body early. Backslashes pass through
    // unchanged and are ordinary characters under PostgreSQL's default
    // standard_conforming_strings.
    std::string out = "'";
    // Working byte by byte is right for UTF-8 too: the byte of a single quote does not occur
    // inside a multi-byte character. For example, O'B becomes 'O''B', and an empty text becomes
    // ''. Both arms of the conditional are spelled as std::string because they need a common type.
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// Writes a list of names as an SQL array constructor: two names A and B give ARRAY['A', 'B']. The
// caller must pass the true length, since `names` carries none, and each pointer must be non-null
// because literal() builds a std::string from it. A count of 0 would give ARRAY[], which
// PostgreSQL refuses without a cast; the callers here pass 12 and 7.
std::string array(const char* const* names, int count) {
    std::string out = "ARRAY[";
    // The separator goes before each name but the first, so no trailing comma reaches the SQL.
    for (int k = 0; k < count; ++k) out += (k ? ", " : "") + literal(names[k]);
    return out + "]";
}

// The names the embedded backend prints and reads, as functions of the server: month and day
// names by language (nls_language's numbers) and kind (0 months, 1 short months, 2 days, 3
// short days; days Sunday first), and the English words of 0..19 and of the tens 20..90.
std::string namesScript() {
    using ora = oracle::ora::DateLanguage;
    // Collects the WHEN branches of date_names, one for each pair of language and kind, numbered
    // language * 4 + kind. Spanish (2) short days (3) are branch 11, Portuguese (1) days (2)
    // branch 6. The numbering leaves room for exactly four kinds: a fifth would collide with the
    // months of the next language.
    std::string cases;
    // The position in this array is the number the SQL side uses: nls_language returns 0, 1 and 2
    // for these same languages, and nls_set stores that number in the session. Reordering the
    // array would make a session print another language's names. A further language goes at the
    // end, together with the loop bound below and a new branch in nls_language.
    const ora languages[] = {ora::American, ora::Portuguese, ora::Spanish};
    for (int l = 0; l < 3; ++l) {
        // The names must be in upper case. parse_date raises the input text to upper case with
        // letter_case before comparing, so a name with a lower-case letter would not match, and
        // case_like returns the name as it stands for an element written MONTH, lowering it only
        // for Month or month.
        const oracle::ora::LanguageNames& n = oracle::ora::languageNames(languages[l]);
        // January must come first, as format_date indexes this array with the month number 1..12
        // and parse_date returns the index it matched. Without FM, format_date pads MONTH to the
        // longest name in this list, so in English MAY gets six blanks to reach the nine letters
        // of SEPTEMBER. Changing the longest name therefore changes the output for the other
        // months.
        cases += " WHEN " + std::to_string(l * 4 + 0) + " THEN " + array(n.months, 12);
        // parse_date goes through the months in order and tries the full name and then the short
        // one of each, stopping at the first match. Within a month the long name wins, so MARCH is
        // not read as MAR with CH left over. A short name must not begin the full name of a later
        // month, or the earlier month would be taken.
        cases += " WHEN " + std::to_string(l * 4 + 1) + " THEN " + array(n.shortMonths, 12);
        // Sunday must come first: format_date takes extract(dow), which is 0 for Sunday, and adds
        // 1 because SQL arrays start at 1. Wednesday has dow 3 and so reads entry 4. DAY is padded
        // to the longest name in this list unless FM is on, just as MONTH is.
        cases += " WHEN " + std::to_string(l * 4 + 2) + " THEN " + array(n.days, 7);
        // Same order as the full names, since DY uses the same index. DY and MON are printed
        // without padding, so the length of a short name is the length of the output.
        cases += " WHEN " + std::to_string(l * 4 + 3) + " THEN " + array(n.shortDays, 7);
    }
    // The word list that spell() indexes by position: entries 1..20 hold zero to nineteen and
    // entries 21..28 the tens from twenty to ninety. Both the order and the count are part of that
    // contract.
    std::string words;
    // spell(n) reads words[n + 1] for n below 20, so the word for 0 has to be here, as entry 1.
    // The words must be upper-case English: spell_ordinal compares the last word with ONE, TWO,
    // THREE and so on to choose irregular forms such as FIRST, and adds TH to what it does not
    // recognise.
    for (int k = 0; k < 20; ++k) words += (k ? ", " : "") + literal(oracle::ora::spelledNumber(k));
    // Only the tens follow, because spell() composes the rest. For 42 it reads words[19 + 4],
    // entry 23, which is forty, then a hyphen and words[2 + 1], two: FORTY-TWO. The comma needs no
    // condition here, as the first loop has already written entries. spell_ordinal relies on the
    // tens ending in Y to make FORTIETH of FORTY.
    for (int k = 20; k < 100; k += 10) words += ", " + literal(oracle::ora::spelledNumber(k));
    // Both functions depend on nothing but their arguments and the text generated here, hence
    // IMMUTABLE. date_names is also STRICT, so a null language or kind gives null without running
    // the body. Its CASE has no ELSE: a number outside 0..11 gives null instead of an error, and
    // so null names in format_date. Each statement ends with a semicolon and a newline so that the
    // next piece can be appended directly.
    return "CREATE OR REPLACE FUNCTION ora_support.date_names(language int, kind int) RETURNS "
           "text[] LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT CASE language * 4 + "
           "kind" +
           cases +
           " END $$;\n"
           "CREATE OR REPLACE FUNCTION ora_support.number_words() RETURNS text[] LANGUAGE sql "
           "IMMUTABLE PARALLEL SAFE AS $$ SELECT ARRAY[" +
           words + "] $$;\n";
}

// ORA-<code> with Oracle's words for each error of the regular-expression rules, as the embedded
// backend raises them.
std::string regexpErrorScript() {
    // The table must hold each code the fixed script passes to regexp_error: 1760 from
    // regexp_flags, and 12722 and 12725 to 12729 from regexp_pattern. The CASE has no ELSE, so a
    // code without a branch would make the whole message null and the intended ORA text would be
    // lost.
    std::string cases;
    // The words go through literal() because an apostrophe in a message would otherwise end the
    // SQL string. They are stored without the "ORA-" prefix, which the function puts in front
    // itself.
    for (const oracle::RegexpError& e : oracle::regexpErrors())
        cases += " WHEN " + std::to_string(e.code) + " THEN " + literal(e.text);
    // lpad brings the code to five digits, so 1760 is raised as ORA-01760 and 12722 as ORA-12722.
    // P0001 is the same error state that the other functions of the script raise with, so the ORA
    // number in the message is what tells these errors apart.
    return "CREATE OR REPLACE FUNCTION ora_support.regexp_error(code int) RETURNS void LANGUAGE "
           "plpgsql IMMUTABLE PARALLEL SAFE AS $$ BEGIN RAISE EXCEPTION USING MESSAGE = 'ORA-' || "
           "lpad(code::text, 5, '0') || ': ' || CASE code" +
           cases + " END, ERRCODE = 'P0001'; END $$;\n";
}

// The script without its version function.
const std::string& supportScript() {
    // The generated functions come after the fixed script although spell, format_date and
    // regexp_flags in it call them. This works because the script first turns
    // check_function_bodies off, so bodies are not checked when they are created. Views get no
    // such leniency: PostgreSQL resolves a view's query at creation, so a view may use only what
    // stands before it. The text is built on the first call and then shared by reference.
    static const std::string script = kScript + namesScript() + regexpErrorScript();
    return script;
}

}  // namespace

// Names the content of the script by its hash, as 16 hexadecimal digits. An edit to a function, to
// an SQL comment inside the script, or to the name and error tables it is generated from gives
// another value, with no number to raise by hand. The definition of version() itself is outside
// the hash, so a change to that statement alone does not show.
std::string dialectSupportVersion() {
    // The lambda runs once, on the first call; C++ makes the initialisation of a local static safe
    // when several threads arrive together.
    static const std::string version = [] {
        uint64_t hash = 14695981039346656037ull;  // FNV-1a: stable across builds and machines
        // Bytes are read as unsigned char because the script holds accented letters. Where plain
        // char is signed, a byte such as 0xC3 would be extended with one bits and change the upper
        // part of the hash, giving different versions on different platforms. The xor must come
        // before the multiplication, which is what makes this the 1a variant; the unsigned product
        // wraps modulo 2^64 by definition.
        for (unsigned char c : supportScript()) hash = (hash ^ c) * 1099511628211ull;
        // Sixteen hexadecimal digits for 64 bits, and the terminating null.
        char text[17];
        // Zero padding keeps the length fixed: a hash of 0xabc is written 0000000000000abc. The
        // cast matches %llx, since uint64_t is unsigned long on some platforms.
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
        return std::string(text);
    }();
    return version;
}

// Creates the schema or brings an installed one up to date, and throws DbError when the server
// refuses. The connection's role needs the right to create a schema in the database and, on a
// later run, must own the functions and views it replaces. The client encoding has to be the one
// the script's bytes are in, because letter_case and the generated names contain accented letters.
void installDialectSupport(PGconn* connection) {
    // The version function is added here and not in supportScript(), because its text contains the
    // hash of that script and could not be part of what is hashed. The hash needs no escaping, as
    // it holds only hexadecimal digits. After an install, SELECT ora_support.version() returns the
    // value of dialectSupportVersion(), so the two can be compared to tell whether the server has
    // this script.
    const std::string script = supportScript() +
                               "CREATE OR REPLACE FUNCTION ora_support.version() RETURNS text "
                               "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT '" +
                               dialectSupportVersion() + "'::text $$;\n";
    // The script must go in one PQexec call. PostgreSQL runs such a string as a single transaction
    // when none is open, so an error part way leaves nothing half installed, and
    // check_function_bodies, set only for the current transaction, stays off to the end. Sent
    // statement by statement, the setting would be gone after the first. CREATE OR REPLACE also
    // has limits: it cannot change a function's return type or rename its arguments, and new
    // argument types create a second function beside the old one.
    PGresult* r = PQexec(connection, script.c_str());
    // PQexec returns the result of the last command, or of the one that failed, since the server
    // stops there; one status therefore answers for the whole script. The last command is a
    // CREATE, which reports PGRES_COMMAND_OK; PGRES_TUPLES_OK would be the status if a SELECT came
    // last. A null result counts as PGRES_FATAL_ERROR in libpq and so takes the failure path too.
    // Success does not prove the bodies valid: with their checks off, a mistake in one appears
    // when it is first called.
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    // Copied into a string now, because the text PQresultErrorMessage returns belongs to the
    // result and is gone after PQclear.
    std::string message = ok ? "" : PQresultErrorMessage(r);
    // Freed before the throw below, so the result is released on both paths. The connection
    // remains the caller's and is not closed here.
    PQclear(r);
    // If the caller had a transaction open, PostgreSQL has marked it as failed by now, and it must
    // be rolled back before the connection can run further statements.
    if (!ok) throw DbError(0, "Installing the dialect support functions failed: " + message);
}

}  // namespace platform::db::postgresql
