-- Adds the document tables (单据) to an existing jxc database on SQL Server
-- (databases created from sqlserver.sql of this release have them already).
-- Run it once in the database; running it again changes nothing:
--   sqlcmd -S HOST -U sa -d jxc -b -i sqlserver-upgrade-documents.sql
-- It sets the session options it needs itself (no -I needed). Older clients
-- never read the tables and the ledgers keep their columns. Until the tables
-- exist this client books as before, without documents.

SET ANSI_NULLS ON;
SET ANSI_PADDING ON;
SET ANSI_WARNINGS ON;
SET ARITHABORT ON;
SET CONCAT_NULL_YIELDS_NULL ON;
SET QUOTED_IDENTIFIER ON;
SET NUMERIC_ROUNDABORT OFF;
GO

-- Documents (单据): every stock-out, stock-in, reversal and return this
-- client books is one numbered document over the ledger rows it wrote in the
-- same transaction. Older clients never read these tables; the ledgers keep
-- exactly their columns. `doc_no` is kind + day + serial ('CK20240305-0007'),
-- unique; `serial` the number within kind and day. `ref_no` names the
-- document a reversal (HC) or return (TK) was booked against ('' for none),
-- `reversed_by` the reversal of this one (NULL while there is none).
-- Keys: doc_no 40 bytes, (kind, time) 68, (place, time) 260, (doc_no, line_no) 44.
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
  CREATE UNIQUE INDEX ux_danju_doc_no ON dbo.danju (doc_no);
  CREATE INDEX ix_danju_kind_time ON dbo.danju (kind, time);
  CREATE INDEX ix_danju_place_time ON dbo.danju (place, time);
END
GO

-- The lines of a document: each records the content of the ledger row it
-- wrote (time, place and project, the ledger's `log`, from the document and
-- the line), so the pair is found again without a key in the ledger.
-- `quantity` carries the sign written to the ledger; `returned` how much of
-- an issued line came back; `ref_line` the line of the original (0 for none).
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
  CREATE UNIQUE INDEX ux_danju_mx_doc_line ON dbo.danju_mx (doc_no, line_no);
END
GO
