-- Made from src/db/schema_def.cpp by tools/schema_scripts: edit that, not this file.
--
-- Adds the product code table (条码) to an existing jxc database on PostgreSQL
-- (databases created from postgresql.sql of this release have it already). Run
-- it once as the owner of the database; running it again changes nothing:
--   psql -h HOST -U OWNER -d jxc -v ON_ERROR_STOP=1 -f postgresql-upgrade-product-codes.sql
-- Older clients never read the table; until it exists the product numbers
-- still work as codes and the 条码 dialog says that the table is missing.

-- Product codes (条码) a hand scanner reads: each code belongs to one product
-- (number and name), a product may have several; the product number itself
-- works as a code without a row. Older clients never read it.
CREATE TABLE IF NOT EXISTS product_code (
  id   serial       PRIMARY KEY,
  code varchar(100) NOT NULL,
  num  text         NOT NULL,
  name text         NOT NULL
);
CREATE UNIQUE INDEX IF NOT EXISTS ux_product_code_code ON product_code (code);
CREATE INDEX IF NOT EXISTS ix_product_code_num ON product_code (num, name);
