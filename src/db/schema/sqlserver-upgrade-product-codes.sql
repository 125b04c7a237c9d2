-- Adds the product code table (条码) to an existing jxc database on SQL Server
-- (databases created from sqlserver.sql of this release have it already).
-- Run it once in the database; running it again changes nothing:
--   sqlcmd -S HOST -U sa -d jxc -b -i sqlserver-upgrade-product-codes.sql
-- It sets the session options it needs itself (no -I needed). Older clients
-- never read the table; until it exists the product numbers still work as
-- codes and the 条码 dialog says that the table is missing.

SET ANSI_NULLS ON;
SET ANSI_PADDING ON;
SET ANSI_WARNINGS ON;
SET ARITHABORT ON;
SET CONCAT_NULL_YIELDS_NULL ON;
SET QUOTED_IDENTIFIER ON;
SET NUMERIC_ROUNDABORT OFF;
GO

IF OBJECT_ID(N'dbo.product_code', N'U') IS NULL
BEGIN
  CREATE TABLE dbo.product_code (
    id   int           IDENTITY(1, 1) PRIMARY KEY,
    code nvarchar(100) NOT NULL,
    num  nvarchar(255) NOT NULL,
    name nvarchar(255) NOT NULL
  );
  CREATE UNIQUE INDEX ux_product_code_code ON dbo.product_code (code);
  CREATE INDEX ix_product_code_num ON dbo.product_code (num);
END
GO
