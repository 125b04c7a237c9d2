-- Made from src/db/schema_def.cpp by tools/schema_scripts: edit that, not this file.
--
-- Adds the stocktake tables (库存盘点) to an existing jxc database on
-- PostgreSQL (databases created from postgresql.sql of this release have them
-- already). Run it once as the owner of the database; running it again changes
-- nothing:
--   psql -h HOST -U OWNER -d jxc -v ON_ERROR_STOP=1 -f postgresql-upgrade-stocktake.sql
-- Older clients never read the tables and the ledgers keep their columns.
-- Until the tables exist the stocktake page says this script is missing;
-- everything else works as before.

-- Stocktakes (库存盘点): a count of one storeroom's stock, open while the
-- operators count, then posted as one stocktake document (PD) or voided. Older
-- clients never read these tables. `open_slot` holds the storeroom while the
-- count is open and '#' + id once it is closed, so the unique key on it lets
-- one open count per storeroom exist, whoever starts it.
CREATE TABLE IF NOT EXISTS pandian (
  id        serial PRIMARY KEY,
  place     text   NOT NULL,
  keyword   text,
  started   text   COLLATE "C",
  account   text,
  state     text   NOT NULL,
  open_slot text   NOT NULL,
  doc_no    text
);
CREATE UNIQUE INDEX IF NOT EXISTS ux_pandian_open_slot ON pandian (open_slot);

-- The lines of a count: the product as the stock row held it, its stock when
-- the count started (`book_qty`) and the quantity counted (NULL: not yet).
CREATE TABLE IF NOT EXISTS pandian_mx (
  pandian_id integer NOT NULL,
  line_no    integer NOT NULL,
  num        text,
  name       text,
  brand      text,
  unit       text,
  specs      text,
  book_qty   integer NOT NULL,
  counted    integer,
  PRIMARY KEY (pandian_id, line_no)
);
