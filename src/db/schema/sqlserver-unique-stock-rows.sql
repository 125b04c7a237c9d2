-- Made from src/db/schema_def.cpp by tools/schema_scripts: edit that, not this file.
--
-- Opt-in: lets the database itself refuse a second stock row of a product in a
-- storeroom (SQL Server). Only for a database that no client older than this
-- release uses any more: an older client ignores a refused statement, so its
-- receipt of a product another client has just created writes the ledger row
-- while its stock row is refused, and the stock misses the receipt without
-- anyone being told. Clients of this release serialise their own declarations
-- of a new product and do not need the index.
--
-- List the duplicate stock rows first and merge each group into one row
-- (quantities summed, the latest time kept); the index cannot be created while
-- any remain:
--   SELECT num, name, place, count(*) AS copies FROM dbo.tab_total
--   GROUP BY num, name, place HAVING count(*) > 1;
-- then run it once (running it again changes nothing):
--   sqlcmd -S HOST -U sa -d jxc -b -i sqlserver-unique-stock-rows.sql
-- To take the step back:
--   DROP INDEX ux_tab_total_place_name_num_key ON dbo.tab_total;
--
-- (num, name, place) would make a 1220-byte key; the index holds place, name
-- and the SHA-256 of the number (num_key, trailing blanks dropped as "="
-- ignores them). Older clients read columns by name and insert with column
-- lists, so the added column changes nothing for them. An index on a computed
-- column needs the session options set below in every session that writes
-- tab_total (ODBC and OLE DB connections have them by default). A database
-- made by an earlier sqlserver.sql has the filtered index
-- ux_tab_total_num_name_place instead: it is replaced.

-- What filtered indexes and indexes on computed columns require of the session
-- that creates them and of every session that writes their tables (ODBC and
-- OLE DB connections have these by default).
SET ANSI_NULLS ON;
SET ANSI_PADDING ON;
SET ANSI_WARNINGS ON;
SET ARITHABORT ON;
SET CONCAT_NULL_YIELDS_NULL ON;
SET QUOTED_IDENTIFIER ON;
SET NUMERIC_ROUNDABORT OFF;
GO

IF COL_LENGTH(N'dbo.tab_total', N'num_key') IS NULL
BEGIN
  ALTER TABLE dbo.tab_total ADD num_key AS (CAST(HASHBYTES('SHA2_256', RTRIM(num)) AS binary(32))) PERSISTED;
END
GO

IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE object_id = OBJECT_ID(N'dbo.tab_total')
               AND name = N'ux_tab_total_place_name_num_key')
BEGIN
  CREATE UNIQUE INDEX ux_tab_total_place_name_num_key ON dbo.tab_total (place, name, num_key);
END
GO

IF EXISTS (SELECT 1 FROM sys.indexes WHERE object_id = OBJECT_ID(N'dbo.tab_total')
           AND name = N'ux_tab_total_num_name_place')
BEGIN
  DROP INDEX ux_tab_total_num_name_place ON dbo.tab_total;
END
GO
