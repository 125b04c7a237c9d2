-- Made from src/db/schema_def.cpp by tools/schema_scripts: edit that, not this file.
--
-- Adds the document tables (单据) to an existing jxc database on SQL Server
-- (databases created from sqlserver.sql of this release have them already).
-- Run it once in the database; running it again changes nothing:
--   sqlcmd -S HOST -U sa -d jxc -b -i sqlserver-upgrade-documents.sql
-- It sets the session options it needs itself (no -I needed). Older clients
-- never read the tables and the ledgers keep their columns. Until the tables
-- exist this client books as before, without documents.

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

-- Documents (单据): every stock-out, stock-in, reversal and return this client
-- books is one numbered document over the ledger rows it wrote in the same
-- transaction. Older clients never read these tables; the ledgers keep exactly
-- their columns. `doc_no` is kind + day + serial ('CK20240305-0007'), unique;
-- `serial` the number within kind and day (the stamp's date). `ref_no` names
-- the document a reversal (HC) or return (TK) was booked against ('' for
-- none), `reversed_by` the reversal of this one (NULL while there is none).
-- Key widths (bytes): ux_danju_doc_no 40, ix_danju_kind_time 68,
-- ix_danju_place_time 260.
IF OBJECT_ID(N'dbo.danju', N'U') IS NULL
BEGIN
  CREATE TABLE dbo.danju (
    doc_no      nvarchar(20)  NOT NULL,
    kind        nvarchar(4)   NOT NULL,
    serial      int           NOT NULL,
    time        nvarchar(30)  COLLATE Latin1_General_BIN2 NULL,
    place       nvarchar(100) NULL,
    project     nvarchar(255) NULL,
    account     nvarchar(100) NULL,
    ref_no      nvarchar(20)  NULL,
    reason      nvarchar(255) NULL,
    reversed_by nvarchar(20)  NULL
  );
END
GO

IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE object_id = OBJECT_ID(N'dbo.danju')
               AND name = N'ux_danju_doc_no')
BEGIN
  CREATE UNIQUE INDEX ux_danju_doc_no ON dbo.danju (doc_no);
END
GO

IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE object_id = OBJECT_ID(N'dbo.danju')
               AND name = N'ix_danju_kind_time')
BEGIN
  CREATE INDEX ix_danju_kind_time ON dbo.danju (kind, time);
END
GO

IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE object_id = OBJECT_ID(N'dbo.danju')
               AND name = N'ix_danju_place_time')
BEGIN
  CREATE INDEX ix_danju_place_time ON dbo.danju (place, time);
END
GO

-- The lines of a document: each one records the content of the ledger row it
-- wrote (num … specs and quantity here, time, place and the project, which is
-- the ledger's `log`, as the document and the line hold them), so the pair is
-- found again without a key in the ledger. `quantity` carries the sign written
-- to the ledger (negative on a reversal or return); `returned` how much of an
-- issued line came back; `ref_line` the line of the original (0 for none). Key
-- widths (bytes): ux_danju_mx_doc_line 44.
IF OBJECT_ID(N'dbo.danju_mx', N'U') IS NULL
BEGIN
  CREATE TABLE dbo.danju_mx (
    doc_no   nvarchar(20)  NOT NULL,
    line_no  int           NOT NULL,
    num      nvarchar(255) NULL,
    name     nvarchar(255) NULL,
    brand    nvarchar(255) NULL,
    unit     nvarchar(255) NULL,
    specs    nvarchar(255) NULL,
    quantity int           NOT NULL,
    project  nvarchar(255) NULL,
    returned int           NOT NULL DEFAULT 0,
    ref_line int           NOT NULL DEFAULT 0
  );
END
GO

IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE object_id = OBJECT_ID(N'dbo.danju_mx')
               AND name = N'ux_danju_mx_doc_line')
BEGIN
  CREATE UNIQUE INDEX ux_danju_mx_doc_line ON dbo.danju_mx (doc_no, line_no);
END
GO
