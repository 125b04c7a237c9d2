-- Made from src/db/schema_def.cpp by tools/schema_scripts: edit that, not this file.
--
-- Adds the operator rights table to an existing jxc database on PostgreSQL
-- (databases created from postgresql.sql of this release have it already). Run
-- it once as the owner of the database; running it again changes nothing:
--   psql -h HOST -U OWNER -d jxc -v ON_ERROR_STOP=1 -f postgresql-upgrade-user-rights.sql
-- Older clients never read the table; until it exists every operator has the
-- rights of his account id, no account is disabled, and the operator
-- management page says that the table is missing.

-- What the client lets each operator do, beyond the rules of the account ids
-- (1: super administrator, 2: no stock-in), and whether the account is
-- disabled: one row per operator and name ('issue', 'receive',
-- 'edit_minimums', 'manage_operators', 'disabled'), value 1 or 0. A name
-- without a row keeps what the id rule gives, so a right added later needs
-- rows, not columns. Older clients never read it (a disabled operator can
-- still log in with them).
CREATE TABLE IF NOT EXISTS user_rights (
  user_id integer     NOT NULL,
  name    varchar(50) NOT NULL,
  value   integer     NOT NULL,
  PRIMARY KEY (user_id, name)
);
