-- Made from src/db/schema_def.cpp by tools/schema_scripts: edit that, not this file.
--
-- Adds the transit table of transfers (调拨在途) to an existing jxc database
-- on PostgreSQL (databases created from postgresql.sql of this release have it
-- already). Run it once as the owner of the database; running it again changes
-- nothing:
--   psql -h HOST -U OWNER -d jxc -v ON_ERROR_STOP=1 -f postgresql-upgrade-transfers.sql
-- Older clients never read the table and the ledgers keep their columns. Until
-- it exists a transfer is booked in one step as before: the goods leave the
-- source and arrive in the target at once.

-- Transfers in transit (调拨在途): one row per line of a transfer document
-- (DB) booked in two steps. The goods left `source` when the transfer was
-- dispatched (its issue rows are written then) and are in nobody's stock until
-- the target receives them (签收: `received`, receipt rows and a DR document)
-- or the source takes them back (退回: `taken_back`, red-ink issue rows and a
-- DT document). `sent - received - taken_back` is in transit. A transfer
-- document without rows here was booked in one step. Older clients never read
-- it.
CREATE TABLE IF NOT EXISTS diaobo_zt (
  doc_no     text    NOT NULL,
  line_no    integer NOT NULL,
  source     text    NOT NULL,
  target     text    NOT NULL,
  sent       integer NOT NULL,
  received   integer NOT NULL DEFAULT 0,
  taken_back integer NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX IF NOT EXISTS ux_diaobo_zt_doc_line ON diaobo_zt (doc_no, line_no);
CREATE INDEX IF NOT EXISTS ix_diaobo_zt_target ON diaobo_zt (target, doc_no);
