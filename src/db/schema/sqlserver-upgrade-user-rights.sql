-- Made from src/db/schema_def.cpp by tools/schema_scripts: edit that, not this file.
--
-- Adds the operator rights table to an existing jxc database on SQL Server
-- (databases created from sqlserver.sql of this release have it already). Run
-- it once in the database; running it again changes nothing:
--   sqlcmd -S HOST -U sa -d jxc -b -i sqlserver-upgrade-user-rights.sql
-- It sets the session options it needs itself (no -I needed). Older clients
-- never read the table; until it exists every operator has the rights of his
-- account id, no account is disabled, and the operator management page says
-- that the table is missing.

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

-- What the client lets each operator do, beyond the rules of the account ids
-- (1: super administrator, 2: no stock-in), and whether the account is
-- disabled: one row per operator and name ('issue', 'receive',
-- 'edit_minimums', 'manage_operators', 'disabled'), value 1 or 0. A name
-- without a row keeps what the id rule gives, so a right added later needs
-- rows, not columns. Older clients never read it (a disabled operator can
-- still log in with them). Key widths (bytes): pk_user_rights 104.
IF OBJECT_ID(N'dbo.user_rights', N'U') IS NULL
BEGIN
  CREATE TABLE dbo.user_rights (
    user_id int          NOT NULL,
    name    nvarchar(50) NOT NULL,
    value   int          NOT NULL,
    CONSTRAINT pk_user_rights PRIMARY KEY (user_id, name)
  );
END
GO
