-- Made from src/db/schema_def.cpp by tools/schema_scripts: edit that, not this file.
--
-- Adds the stocktake tables (库存盘点) to an existing jxc database on SQL
-- Server (databases created from sqlserver.sql of this release have them
-- already). Run it once in the database; running it again changes nothing:
--   sqlcmd -S HOST -U sa -d jxc -b -i sqlserver-upgrade-stocktake.sql
-- It sets the session options it needs itself (no -I needed). Older clients
-- never read the tables and the ledgers keep their columns. Until the tables
-- exist the stocktake page says this script is missing; everything else works
-- as before.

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

-- Stocktakes (库存盘点): a count of one storeroom's stock, open while the
-- operators count, then posted as one stocktake document (PD) or voided. Older
-- clients never read these tables. `open_slot` holds the storeroom while the
-- count is open and '#' + id once it is closed, so the unique key on it lets
-- one open count per storeroom exist, whoever starts it. Key widths (bytes):
-- primary key 4, ux_pandian_open_slot 220.
IF OBJECT_ID(N'dbo.pandian', N'U') IS NULL
BEGIN
  CREATE TABLE dbo.pandian (
    id        int           IDENTITY(1,1) NOT NULL PRIMARY KEY,
    place     nvarchar(100) NOT NULL,
    keyword   nvarchar(100) NULL,
    started   nvarchar(30)  COLLATE Latin1_General_BIN2 NULL,
    account   nvarchar(100) NULL,
    state     nvarchar(10)  NOT NULL,
    open_slot nvarchar(110) NOT NULL,
    doc_no    nvarchar(20)  NULL
  );
END
GO

IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE object_id = OBJECT_ID(N'dbo.pandian')
               AND name = N'ux_pandian_open_slot')
BEGIN
  CREATE UNIQUE INDEX ux_pandian_open_slot ON dbo.pandian (open_slot);
END
GO

-- The lines of a count: the product as the stock row held it, its stock when
-- the count started (`book_qty`) and the quantity counted (NULL: not yet). Key
-- widths (bytes): primary key 8.
IF OBJECT_ID(N'dbo.pandian_mx', N'U') IS NULL
BEGIN
  CREATE TABLE dbo.pandian_mx (
    pandian_id int           NOT NULL,
    line_no    int           NOT NULL,
    num        nvarchar(255) NULL,
    name       nvarchar(255) NULL,
    brand      nvarchar(255) NULL,
    unit       nvarchar(255) NULL,
    specs      nvarchar(255) NULL,
    book_qty   int           NOT NULL,
    counted    int           NULL,
    PRIMARY KEY (pandian_id, line_no)
  );
END
GO
