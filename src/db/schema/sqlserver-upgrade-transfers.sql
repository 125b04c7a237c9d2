-- Made from src/db/schema_def.cpp by tools/schema_scripts: edit that, not this file.
--
-- Adds the transit table of transfers (调拨在途) to an existing jxc database
-- on SQL Server (databases created from sqlserver.sql of this release have it
-- already). Run it once in the database; running it again changes nothing:
--   sqlcmd -S HOST -U sa -d jxc -b -i sqlserver-upgrade-transfers.sql
-- It sets the session options it needs itself (no -I needed). Older clients
-- never read the table and the ledgers keep their columns. Until it exists a
-- transfer is booked in one step as before: the goods leave the source and
-- arrive in the target at once.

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

-- Transfers in transit (调拨在途): one row per line of a transfer document
-- (DB) booked in two steps. The goods left `source` when the transfer was
-- dispatched (its issue rows are written then) and are in nobody's stock until
-- the target receives them (签收: `received`, receipt rows and a DR document)
-- or the source takes them back (退回: `taken_back`, red-ink issue rows and a
-- DT document). `sent - received - taken_back` is in transit. A transfer
-- document without rows here was booked in one step. Older clients never read
-- it. Key widths (bytes): ux_diaobo_zt_doc_line 44, ix_diaobo_zt_target 240.
IF OBJECT_ID(N'dbo.diaobo_zt', N'U') IS NULL
BEGIN
  CREATE TABLE dbo.diaobo_zt (
    doc_no     nvarchar(20)  NOT NULL,
    line_no    int           NOT NULL,
    source     nvarchar(100) NOT NULL,
    target     nvarchar(100) NOT NULL,
    sent       int           NOT NULL,
    received   int           NOT NULL DEFAULT 0,
    taken_back int           NOT NULL DEFAULT 0
  );
END
GO

IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE object_id = OBJECT_ID(N'dbo.diaobo_zt')
               AND name = N'ux_diaobo_zt_doc_line')
BEGIN
  CREATE UNIQUE INDEX ux_diaobo_zt_doc_line ON dbo.diaobo_zt (doc_no, line_no);
END
GO

IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE object_id = OBJECT_ID(N'dbo.diaobo_zt')
               AND name = N'ix_diaobo_zt_target')
BEGIN
  CREATE INDEX ix_diaobo_zt_target ON dbo.diaobo_zt (target, doc_no);
END
GO
