-- Opt-in: lets the database itself refuse a second stock row of a product in
-- a storeroom (PostgreSQL). Only for a database that no client older than
-- this release uses any more: an older client ignores a refused statement,
-- so its receipt of a product another client has just created writes the
-- ledger row while its stock row is refused, and the stock misses the
-- receipt without anyone being told. Clients of this release serialise
-- their own declarations of a new product and do not need the index.
--
-- List the duplicate stock rows first and merge each group into one row
-- (quantities summed, the latest time kept); the index cannot be created
-- while any remain:
--   SELECT num, name, place, count(*) AS copies FROM tab_total
--   GROUP BY num, name, place HAVING count(*) > 1;
-- then run it once as the owner of the database (running it again changes
-- nothing):
--   psql -h HOST -U OWNER -d jxc -v ON_ERROR_STOP=1 -f postgresql-unique-stock-rows.sql
-- To take the step back: DROP INDEX ux_tab_total_num_name_place;

CREATE UNIQUE INDEX IF NOT EXISTS ux_tab_total_num_name_place ON tab_total (num, name, place);
