-- Tables of the jxc database on SQL Server (for the administrator; the client
-- never creates tables on a server). Create the database and the login the
-- clients use first, then run this script in it, for example:
--   sqlcmd -S HOST -U sa -Q "CREATE DATABASE jxc COLLATE Chinese_PRC_CI_AS"
--   sqlcmd -S HOST -U sa -d jxc -b -i sqlserver.sql
-- Clients on Linux reach the server through FreeTDS's ODBC driver, registered
-- in odbcinst.ini under the name "SQL Server". The client writes values as
-- plain '...' literals, which SQL Server reads in the database's code page:
-- keep a Chinese (code page 936) collation such as Chinese_PRC_CI_AS.
--
-- `time` holds 'yyyy-MM-dd HH:mm:ss' text and is compared with 'yyyy-MM-dd'
-- bounds; a binary collation keeps that a plain character order. `quantity`
-- is an int: the quoted decimal text the client writes ('12') is converted
-- implicitly.
-- Column `unit` holds the model (型号) and `specs` the unit of measure (单位).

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
-- A product has one stock row per storeroom: (num, name, place) identifies
-- it. The client looks before creating a row; the index stops two clients
-- that create the same product at the same moment. To add the index to an
-- existing database, list the duplicate stock rows first:
--   SELECT num, name, place, count(*) AS copies FROM dbo.tab_total
--   GROUP BY num, name, place HAVING count(*) > 1;
-- merge each group into one row (its quantities summed) and run the CREATE
-- statement below on its own. Until then the clients work without it.
-- Rows with an empty (NULL) key column are left out, as the other engines do.
CREATE UNIQUE INDEX ux_tab_total_num_name_place ON dbo.tab_total (num, name, place)
  WHERE num IS NOT NULL AND name IS NOT NULL AND place IS NOT NULL;
GO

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

CREATE TABLE dbo.xiangmu_mc (
  ming_cheng nvarchar(255) NULL,
  di_dian    nvarchar(100) NULL
);
CREATE INDEX ix_xiangmu_mc_di_dian ON dbo.xiangmu_mc (di_dian);
GO

CREATE TABLE dbo.user_tab (
  id       int           NOT NULL PRIMARY KEY,
  username nvarchar(100) NULL,
  password nvarchar(100) NULL,
  address  nvarchar(100) NULL,
  state    int           NULL DEFAULT 0
);
CREATE UNIQUE INDEX ux_user_tab_username ON dbo.user_tab (username) WHERE username IS NOT NULL;
GO

CREATE TABLE dbo.banben (
  version nvarchar(50) NULL
);
GO

-- The minimum stock of a stock row (same key as tab_total); a row without
-- one has no minimum. Only the stock overview reads and writes it. An
-- existing database gets it from sqlserver-upgrade-min-stock.sql.
CREATE TABLE dbo.min_stock (
  num          nvarchar(255) NULL,
  name         nvarchar(255) NULL,
  place        nvarchar(100) NULL,
  min_quantity int           NULL
);
CREATE UNIQUE INDEX ux_min_stock_num_name_place ON dbo.min_stock (num, name, place);
GO

-- The release the clients compare their own version with.
INSERT INTO dbo.banben (version) VALUES (N'2.9');
GO
