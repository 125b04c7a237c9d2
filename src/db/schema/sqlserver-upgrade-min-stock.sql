-- Adds the minimum stock table to an existing jxc database on SQL Server
-- (databases created from sqlserver.sql of this release have it already).
-- Run it once in the database; running it again changes nothing:
--   sqlcmd -S HOST -U sa -d jxc -b -i sqlserver-upgrade-min-stock.sql
-- Older clients never read the table; until it exists the stock overview
-- lists the stock without minimums.

IF OBJECT_ID(N'dbo.min_stock', N'U') IS NULL
BEGIN
  CREATE TABLE dbo.min_stock (
    num          nvarchar(255) NULL,
    name         nvarchar(255) NULL,
    place        nvarchar(100) NULL,
    min_quantity int           NULL
  );
  CREATE UNIQUE INDEX ux_min_stock_num_name_place ON dbo.min_stock (num, name, place);
END
GO
