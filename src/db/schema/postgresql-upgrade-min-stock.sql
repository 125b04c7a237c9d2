-- Made from src/db/schema_def.cpp by tools/schema_scripts: edit that, not this file.
--
-- Adds the minimum stock table to an existing jxc database on PostgreSQL
-- (databases created from postgresql.sql of this release have it already). Run
-- it once as the owner of the database; running it again changes nothing:
--   psql -h HOST -U OWNER -d jxc -v ON_ERROR_STOP=1 -f postgresql-upgrade-min-stock.sql
-- Older clients never read the table; until it exists the stock overview lists
-- the stock without minimums.

-- The minimum stock of a stock row (same key as tab_total); a row without one
-- has no minimum. Only the stock overview reads and writes it.
CREATE TABLE IF NOT EXISTS min_stock (
  num          text,
  name         text,
  place        text,
  min_quantity integer
);
CREATE UNIQUE INDEX IF NOT EXISTS ux_min_stock_num_name_place ON min_stock (num, name, place);
