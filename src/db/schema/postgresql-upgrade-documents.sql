-- Made from src/db/schema_def.cpp by tools/schema_scripts: edit that, not this file.
--
-- Adds the document tables (单据) to an existing jxc database on PostgreSQL
-- (databases created from postgresql.sql of this release have them already).
-- Run it once as the owner of the database; running it again changes nothing:
--   psql -h HOST -U OWNER -d jxc -v ON_ERROR_STOP=1 -f postgresql-upgrade-documents.sql
-- Older clients never read the tables and the ledgers keep their columns.
-- Until the tables exist this client books as before, without documents.

-- Documents (单据): every stock-out, stock-in, reversal and return this client
-- books is one numbered document over the ledger rows it wrote in the same
-- transaction. Older clients never read these tables; the ledgers keep exactly
-- their columns. `doc_no` is kind + day + serial ('CK20240305-0007'), unique;
-- `serial` the number within kind and day (the stamp's date). `ref_no` names
-- the document a reversal (HC) or return (TK) was booked against ('' for
-- none), `reversed_by` the reversal of this one (NULL while there is none).
CREATE TABLE IF NOT EXISTS danju (
  doc_no      text    NOT NULL,
  kind        text    NOT NULL,
  serial      integer NOT NULL,
  time        text    COLLATE "C",
  place       text,
  project     text,
  account     text,
  ref_no      text,
  reason      text,
  reversed_by text
);
CREATE UNIQUE INDEX IF NOT EXISTS ux_danju_doc_no ON danju (doc_no);
CREATE INDEX IF NOT EXISTS ix_danju_kind_time ON danju (kind, time);
CREATE INDEX IF NOT EXISTS ix_danju_place_time ON danju (place, time);

-- The lines of a document: each one records the content of the ledger row it
-- wrote (num … specs and quantity here, time, place and the project, which is
-- the ledger's `log`, as the document and the line hold them), so the pair is
-- found again without a key in the ledger. `quantity` carries the sign written
-- to the ledger (negative on a reversal or return); `returned` how much of an
-- issued line came back; `ref_line` the line of the original (0 for none).
CREATE TABLE IF NOT EXISTS danju_mx (
  doc_no   text    NOT NULL,
  line_no  integer NOT NULL,
  num      text,
  name     text,
  brand    text,
  unit     text,
  specs    text,
  quantity integer NOT NULL,
  project  text,
  returned integer NOT NULL DEFAULT 0,
  ref_line integer NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX IF NOT EXISTS ux_danju_mx_doc_line ON danju_mx (doc_no, line_no);
