-- Made from src/db/schema_def.cpp by tools/schema_scripts: edit that, not this file.
--
-- Tables of the jxc database on SQL Server 2012 or later (for the
-- administrator; the client never creates tables on a server). Create the
-- database and the login the clients use first, then run this script in it:
--   sqlcmd -S HOST -U sa -Q "CREATE DATABASE jxc COLLATE Chinese_PRC_CI_AS"
--   sqlcmd -S HOST -U sa -d jxc -b -i sqlserver.sql
-- The script sets the session options its indexes need itself (sqlcmd starts
-- with QUOTED_IDENTIFIER off), so no -I is needed; -b stops at the first
-- error. Clients on Linux reach the server through FreeTDS's ODBC driver,
-- registered in odbcinst.ini under the name "SQL Server". This client binds
-- every value as a parameter; older clients write plain '...' literals, which
-- SQL Server reads in the database's code page: keep a Chinese (code page 936)
-- collation such as Chinese_PRC_CI_AS.
--
-- `time` holds 'yyyy-MM-dd HH:mm:ss' text and is compared with 'yyyy-MM-dd'
-- bounds; a binary collation keeps that a plain character order. `quantity` is
-- an int: this client binds whole numbers, the quoted decimal text older
-- clients write ('12') is converted implicitly. Column `unit` holds the model
-- (型号) and `specs` the unit of measure (单位). No index key is wider than
-- 900 bytes (an nvarchar(n) column takes 2n).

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

-- The stock (库存): one row per product and storeroom, `time` its last
-- receipt. A product has one stock row per storeroom: (num, name, place)
-- identifies it. This client serialises its own declarations of a new product;
-- the unique index that also stops older clients is an opt-in step
-- (sqlserver-unique-stock-rows.sql, see its header for what it costs them).
-- Key widths (bytes): ix_tab_total_place_name 710.
CREATE TABLE dbo.tab_total (
  num      nvarchar(255) NULL,
  name     nvarchar(255) NULL,
  brand    nvarchar(255) NULL,
  unit     nvarchar(255) NULL,
  specs    nvarchar(255) NULL,
  quantity int           NULL,
  time     nvarchar(30)  COLLATE Latin1_General_BIN2 NULL,
  place    nvarchar(100) NULL
);
CREATE INDEX ix_tab_total_place_name ON dbo.tab_total (place, name);
GO

-- The stock-out ledger (出库): one row per product issued, `log` the project
-- it went to. Key widths (bytes): ix_chu_ku_place_time 260.
CREATE TABLE dbo.chu_ku (
  num      nvarchar(255) NULL,
  name     nvarchar(255) NULL,
  brand    nvarchar(255) NULL,
  unit     nvarchar(255) NULL,
  specs    nvarchar(255) NULL,
  quantity int           NULL,
  time     nvarchar(30)  COLLATE Latin1_General_BIN2 NULL,
  place    nvarchar(100) NULL,
  log      nvarchar(255) NULL
);
CREATE INDEX ix_chu_ku_place_time ON dbo.chu_ku (place, time);
GO

-- The stock-in ledger (入库): one row per product received. Key widths
-- (bytes): ix_ru_ku_place_time 260.
CREATE TABLE dbo.ru_ku (
  num      nvarchar(255) NULL,
  name     nvarchar(255) NULL,
  brand    nvarchar(255) NULL,
  unit     nvarchar(255) NULL,
  specs    nvarchar(255) NULL,
  quantity int           NULL,
  time     nvarchar(30)  COLLATE Latin1_General_BIN2 NULL,
  place    nvarchar(100) NULL
);
CREATE INDEX ix_ru_ku_place_time ON dbo.ru_ku (place, time);
GO

-- The projects (项目) of each storeroom: `ming_cheng` the name, `di_dian` the
-- storeroom. Key widths (bytes): ix_xiangmu_mc_di_dian 200.
CREATE TABLE dbo.xiangmu_mc (
  ming_cheng nvarchar(255) NULL,
  di_dian    nvarchar(100) NULL
);
CREATE INDEX ix_xiangmu_mc_di_dian ON dbo.xiangmu_mc (di_dian);
GO

-- The operators; `address` is the storeroom an operator works in. Key widths
-- (bytes): primary key 4, ux_user_tab_username 200.
CREATE TABLE dbo.user_tab (
  id       int           NOT NULL PRIMARY KEY,
  username nvarchar(100) NULL,
  password nvarchar(100) NULL,
  address  nvarchar(100) NULL,
  state    int           NULL DEFAULT 0
);
CREATE UNIQUE INDEX ux_user_tab_username ON dbo.user_tab (username) WHERE username IS NOT NULL;
GO

-- The release (版本) the clients compare their own version with.
CREATE TABLE dbo.banben (
  version nvarchar(50) NULL
);
GO

-- The minimum stock of a stock row (same key as tab_total); a row without one
-- has no minimum. Only the stock overview reads and writes it. It writes only
-- through MERGE ... WITH (HOLDLOCK), which never adds a second row for a key.
-- The unique index backs that up: (num, name, place) would be 1220 bytes, so
-- it holds the number as its SHA-256 (num_key, trailing blanks dropped as "="
-- ignores them) after place and name. Its (place, name) prefix serves the
-- overview's join and the MERGE. An existing database gets it from
-- sqlserver-upgrade-min-stock.sql. Key widths (bytes):
-- ux_min_stock_place_name_num_key 742.
CREATE TABLE dbo.min_stock (
  num          nvarchar(255) NULL,
  name         nvarchar(255) NULL,
  place        nvarchar(100) NULL,
  min_quantity int           NULL,
  num_key      AS (CAST(HASHBYTES('SHA2_256', RTRIM(num)) AS binary(32))) PERSISTED
);
CREATE UNIQUE INDEX ux_min_stock_place_name_num_key ON dbo.min_stock (place, name, num_key);
GO

-- What the client lets each operator do, beyond the rules of the account ids
-- (1: super administrator, 2: no stock-in), and whether the account is
-- disabled: one row per operator and name ('issue', 'receive',
-- 'edit_minimums', 'manage_operators', 'disabled'), value 1 or 0. A name
-- without a row keeps what the id rule gives, so a right added later needs
-- rows, not columns. Older clients never read it (a disabled operator can
-- still log in with them). An existing database gets it from
-- sqlserver-upgrade-user-rights.sql. Key widths (bytes): pk_user_rights 104.
CREATE TABLE dbo.user_rights (
  user_id int          NOT NULL,
  name    nvarchar(50) NOT NULL,
  value   int          NOT NULL,
  CONSTRAINT pk_user_rights PRIMARY KEY (user_id, name)
);
GO

-- Documents (单据): every stock-out, stock-in, reversal and return this client
-- books is one numbered document over the ledger rows it wrote in the same
-- transaction. Older clients never read these tables; the ledgers keep exactly
-- their columns. `doc_no` is kind + day + serial ('CK20240305-0007'), unique;
-- `serial` the number within kind and day (the stamp's date). `ref_no` names
-- the document a reversal (HC) or return (TK) was booked against ('' for
-- none), `reversed_by` the reversal of this one (NULL while there is none). An
-- existing database gets them from sqlserver-upgrade-documents.sql. Key widths
-- (bytes): ux_danju_doc_no 40, ix_danju_kind_time 68, ix_danju_place_time 260.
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
GO

-- The lines of a document: each one records the content of the ledger row it
-- wrote (num … specs and quantity here, time, place and the project, which is
-- the ledger's `log`, as the document and the line hold them), so the pair is
-- found again without a key in the ledger. `quantity` carries the sign written
-- to the ledger (negative on a reversal or return); `returned` how much of an
-- issued line came back; `ref_line` the line of the original (0 for none). Key
-- widths (bytes): ux_danju_mx_doc_line 44.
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
GO

-- Stocktakes (库存盘点): a count of one storeroom's stock, open while the
-- operators count, then posted as one stocktake document (PD) or voided. Older
-- clients never read these tables. `open_slot` holds the storeroom while the
-- count is open and '#' + id once it is closed, so the unique key on it lets
-- one open count per storeroom exist, whoever starts it. An existing database
-- gets them from sqlserver-upgrade-stocktake.sql. Key widths (bytes): primary
-- key 4, ux_pandian_open_slot 220.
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
CREATE UNIQUE INDEX ux_pandian_open_slot ON dbo.pandian (open_slot);
GO

-- The lines of a count: the product as the stock row held it, its stock when
-- the count started (`book_qty`) and the quantity counted (NULL: not yet). Key
-- widths (bytes): primary key 8.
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
GO

-- Product codes (条码) a hand scanner reads: each code belongs to one product
-- (number and name), a product may have several; the product number itself
-- works as a code without a row. Older clients never read it. The index on the
-- number leaves the name out (the key would be 1020 bytes). An existing
-- database gets it from sqlserver-upgrade-product-codes.sql. Key widths
-- (bytes): primary key 4, ux_product_code_code 200, ix_product_code_num 510.
CREATE TABLE dbo.product_code (
  id   int           IDENTITY(1,1) NOT NULL PRIMARY KEY,
  code nvarchar(100) NOT NULL,
  num  nvarchar(255) NOT NULL,
  name nvarchar(255) NOT NULL
);
CREATE UNIQUE INDEX ux_product_code_code ON dbo.product_code (code);
CREATE INDEX ix_product_code_num ON dbo.product_code (num);
GO

-- Transfers in transit (调拨在途): one row per line of a transfer document
-- (DB) booked in two steps. The goods left `source` when the transfer was
-- dispatched (its issue rows are written then) and are in nobody's stock until
-- the target receives them (签收: `received`, receipt rows and a DR document)
-- or the source takes them back (退回: `taken_back`, red-ink issue rows and a
-- DT document). `sent - received - taken_back` is in transit. A transfer
-- document without rows here was booked in one step. Older clients never read
-- it. An existing database gets it from sqlserver-upgrade-transfers.sql. Key
-- widths (bytes): ux_diaobo_zt_doc_line 44, ix_diaobo_zt_target 240.
CREATE TABLE dbo.diaobo_zt (
  doc_no     nvarchar(20)  NOT NULL,
  line_no    int           NOT NULL,
  source     nvarchar(100) NOT NULL,
  target     nvarchar(100) NOT NULL,
  sent       int           NOT NULL,
  received   int           NOT NULL DEFAULT 0,
  taken_back int           NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX ux_diaobo_zt_doc_line ON dbo.diaobo_zt (doc_no, line_no);
CREATE INDEX ix_diaobo_zt_target ON dbo.diaobo_zt (target, doc_no);
GO

-- The release the clients compare their own version with.
INSERT INTO dbo.banben (version) VALUES (N'2.9');
GO
