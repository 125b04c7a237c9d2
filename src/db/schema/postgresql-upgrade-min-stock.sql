-- Adds the minimum stock table to an existing jxc database on PostgreSQL
-- (databases created from postgresql.sql of this release have it already).
-- Run it once as the owner of the database; running it again changes nothing:
--   psql -h HOST -U OWNER -d jxc -v ON_ERROR_STOP=1 -f postgresql-upgrade-min-stock.sql
-- Older clients never read the table; until it exists the stock overview
-- lists the stock without minimums.

CREATE TABLE IF NOT EXISTS min_stock (
  num          text,
  name         text,
  place        text,
  min_quantity integer
);
CREATE UNIQUE INDEX IF NOT EXISTS ux_min_stock_num_name_place ON min_stock (num, name, place);
