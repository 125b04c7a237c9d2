-- Made from src/db/schema_def.cpp by tools/schema_scripts: edit that, not this file.
--
-- Adds the minimum stock table to an existing jxc database on SQL Server
-- (databases created from sqlserver.sql of this release have it already). Run
-- it once in the database; running it again changes nothing:
--   sqlcmd -S HOST -U sa -d jxc -b -i sqlserver-upgrade-min-stock.sql
-- It sets the session options it needs itself (no -I needed). Older clients
-- never read the table; until it exists the stock overview lists the stock
-- without minimums. A table made by the first version of this script has the
-- unique index on (num, name, place), 1220 bytes wide: it is replaced by the
-- index of sqlserver.sql (place, name and the SHA-256 of the number).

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

-- The minimum stock of a stock row (same key as tab_total); a row without one
-- has no minimum. Only the stock overview reads and writes it. It writes only
-- through MERGE ... WITH (HOLDLOCK), which never adds a second row for a key.
-- The unique index backs that up: (num, name, place) would be 1220 bytes, so
-- it holds the number as its SHA-256 (num_key, trailing blanks dropped as "="
-- ignores them) after place and name. Its (place, name) prefix serves the
-- overview's join and the MERGE. Key widths (bytes):
-- ux_min_stock_place_name_num_key 742.
IF OBJECT_ID(N'dbo.min_stock', N'U') IS NULL
BEGIN
  CREATE TABLE dbo.min_stock (
    num          nvarchar(255) NULL,
    name         nvarchar(255) NULL,
    place        nvarchar(100) NULL,
    min_quantity int           NULL,
    num_key      AS (CAST(HASHBYTES('SHA2_256', RTRIM(num)) AS binary(32))) PERSISTED
  );
END
GO

IF COL_LENGTH(N'dbo.min_stock', N'num_key') IS NULL
BEGIN
  ALTER TABLE dbo.min_stock ADD num_key AS (CAST(HASHBYTES('SHA2_256', RTRIM(num)) AS binary(32))) PERSISTED;
END
GO

IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE object_id = OBJECT_ID(N'dbo.min_stock')
               AND name = N'ux_min_stock_place_name_num_key')
BEGIN
  CREATE UNIQUE INDEX ux_min_stock_place_name_num_key ON dbo.min_stock (place, name, num_key);
END
GO

IF EXISTS (SELECT 1 FROM sys.indexes WHERE object_id = OBJECT_ID(N'dbo.min_stock')
           AND name = N'ux_min_stock_num_name_place')
BEGIN
  DROP INDEX ux_min_stock_num_name_place ON dbo.min_stock;
END
GO
