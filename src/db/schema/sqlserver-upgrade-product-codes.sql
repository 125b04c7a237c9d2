-- Made from src/db/schema_def.cpp by tools/schema_scripts: edit that, not this file.
--
-- Adds the product code table (条码) to an existing jxc database on SQL Server
-- (databases created from sqlserver.sql of this release have it already). Run
-- it once in the database; running it again changes nothing:
--   sqlcmd -S HOST -U sa -d jxc -b -i sqlserver-upgrade-product-codes.sql
-- It sets the session options it needs itself (no -I needed). Older clients
-- never read the table; until it exists the product numbers still work as
-- codes and the 条码 dialog says that the table is missing.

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

-- Product codes (条码) a hand scanner reads: each code belongs to one product
-- (number and name), a product may have several; the product number itself
-- works as a code without a row. Older clients never read it. The index on the
-- number leaves the name out (the key would be 1020 bytes). Key widths
-- (bytes): primary key 4, ux_product_code_code 200, ix_product_code_num 510.
IF OBJECT_ID(N'dbo.product_code', N'U') IS NULL
BEGIN
  CREATE TABLE dbo.product_code (
    id   int           IDENTITY(1,1) NOT NULL PRIMARY KEY,
    code nvarchar(100) NOT NULL,
    num  nvarchar(255) NOT NULL,
    name nvarchar(255) NOT NULL
  );
END
GO

IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE object_id = OBJECT_ID(N'dbo.product_code')
               AND name = N'ux_product_code_code')
BEGIN
  CREATE UNIQUE INDEX ux_product_code_code ON dbo.product_code (code);
END
GO

IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE object_id = OBJECT_ID(N'dbo.product_code')
               AND name = N'ix_product_code_num')
BEGIN
  CREATE INDEX ix_product_code_num ON dbo.product_code (num);
END
GO
