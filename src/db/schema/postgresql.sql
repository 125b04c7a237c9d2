-- Made from src/db/schema_def.cpp by tools/schema_scripts: edit that, not this file.
--
-- Tables of the jxc database on PostgreSQL (for the administrator; the client
-- never creates tables on a server). Apply it as the owner of the database:
--   psql -h HOST -U OWNER -d jxc -v ON_ERROR_STOP=1 -f postgresql.sql
-- Clients reach the server through the ODBC driver "PostgreSQL Unicode".
--
-- `time` holds 'yyyy-MM-dd HH:mm:ss' text and is compared with 'yyyy-MM-dd'
-- bounds; the "C" collation keeps that a plain byte order whatever the
-- database locale. `quantity` is an integer: the quoted decimal text the
-- client writes ('12') is cast implicitly. Column `unit` holds the model
-- (型号) and `specs` the unit of measure (单位).

-- The stock (库存): one row per product and storeroom, `time` its last
-- receipt. A product has one stock row per storeroom: (num, name, place)
-- identifies it. This client serialises its own declarations of a new product;
-- the unique index that also stops older clients is an opt-in step
-- (postgresql-unique-stock-rows.sql, see its header for what it costs them).
CREATE TABLE tab_total (
  num      text,
  name     text,
  brand    text,
  unit     text,
  specs    text,
  quantity integer,
  time     text    COLLATE "C",
  place    text
);
CREATE INDEX ix_tab_total_place_name ON tab_total (place, name);

-- The stock-out ledger (出库): one row per product issued, `log` the project
-- it went to.
CREATE TABLE chu_ku (
  num      text,
  name     text,
  brand    text,
  unit     text,
  specs    text,
  quantity integer,
  time     text    COLLATE "C",
  place    text,
  log      text
);
CREATE INDEX ix_chu_ku_place_time ON chu_ku (place, time);

-- The stock-in ledger (入库): one row per product received.
CREATE TABLE ru_ku (
  num      text,
  name     text,
  brand    text,
  unit     text,
  specs    text,
  quantity integer,
  time     text    COLLATE "C",
  place    text
);
CREATE INDEX ix_ru_ku_place_time ON ru_ku (place, time);

-- The projects (项目) of each storeroom: `ming_cheng` the name, `di_dian` the
-- storeroom.
CREATE TABLE xiangmu_mc (
  ming_cheng text,
  di_dian    text
);
CREATE INDEX ix_xiangmu_mc_di_dian ON xiangmu_mc (di_dian);

-- The operators; `address` is the storeroom an operator works in.
CREATE TABLE user_tab (
  id       integer PRIMARY KEY,
  username text,
  password text,
  address  text,
  state    integer DEFAULT 0
);
CREATE UNIQUE INDEX ux_user_tab_username ON user_tab (username);

-- The release (版本) the clients compare their own version with.
CREATE TABLE banben (
  version text
);

-- The minimum stock of a stock row (same key as tab_total); a row without one
-- has no minimum. Only the stock overview reads and writes it. An existing
-- database gets it from postgresql-upgrade-min-stock.sql.
CREATE TABLE min_stock (
  num          text,
  name         text,
  place        text,
  min_quantity integer
);
CREATE UNIQUE INDEX ux_min_stock_num_name_place ON min_stock (num, name, place);

-- What the client lets each operator do, beyond the rules of the account ids
-- (1: super administrator, 2: no stock-in), and whether the account is
-- disabled: one row per operator and name ('issue', 'receive',
-- 'edit_minimums', 'manage_operators', 'disabled'), value 1 or 0. A name
-- without a row keeps what the id rule gives, so a right added later needs
-- rows, not columns. Older clients never read it (a disabled operator can
-- still log in with them). An existing database gets it from
-- postgresql-upgrade-user-rights.sql.
CREATE TABLE user_rights (
  user_id integer     NOT NULL,
  name    varchar(50) NOT NULL,
  value   integer     NOT NULL,
  PRIMARY KEY (user_id, name)
);

-- Documents (单据): every stock-out, stock-in, reversal and return this client
-- books is one numbered document over the ledger rows it wrote in the same
-- transaction. Older clients never read these tables; the ledgers keep exactly
-- their columns. `doc_no` is kind + day + serial ('CK20240305-0007'), unique;
-- `serial` the number within kind and day (the stamp's date). `ref_no` names
-- the document a reversal (HC) or return (TK) was booked against ('' for
-- none), `reversed_by` the reversal of this one (NULL while there is none). An
-- existing database gets them from postgresql-upgrade-documents.sql.
CREATE TABLE danju (
  doc_no      text    NOT NULL,
  kind        text    NOT NULL,
  serial      integer NOT NULL,
  time        text    COLLATE "C",
  place       text,
  project     text,
  account     text,
  ref_no      text,
  reason      text,
  reversed_by text
);
CREATE UNIQUE INDEX ux_danju_doc_no ON danju (doc_no);
CREATE INDEX ix_danju_kind_time ON danju (kind, time);
CREATE INDEX ix_danju_place_time ON danju (place, time);

-- The lines of a document: each one records the content of the ledger row it
-- wrote (num … specs and quantity here, time, place and the project, which is
-- the ledger's `log`, as the document and the line hold them), so the pair is
-- found again without a key in the ledger. `quantity` carries the sign written
-- to the ledger (negative on a reversal or return); `returned` how much of an
-- issued line came back; `ref_line` the line of the original (0 for none).
CREATE TABLE danju_mx (
  doc_no   text    NOT NULL,
  line_no  integer NOT NULL,
  num      text,
  name     text,
  brand    text,
  unit     text,
  specs    text,
  quantity integer NOT NULL,
  project  text,
  returned integer NOT NULL DEFAULT 0,
  ref_line integer NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX ux_danju_mx_doc_line ON danju_mx (doc_no, line_no);

-- Stocktakes (库存盘点): a count of one storeroom's stock, open while the
-- operators count, then posted as one stocktake document (PD) or voided. Older
-- clients never read these tables. `open_slot` holds the storeroom while the
-- count is open and '#' + id once it is closed, so the unique key on it lets
-- one open count per storeroom exist, whoever starts it. An existing database
-- gets them from postgresql-upgrade-stocktake.sql.
CREATE TABLE pandian (
  id        serial PRIMARY KEY,
  place     text   NOT NULL,
  keyword   text,
  started   text   COLLATE "C",
  account   text,
  state     text   NOT NULL,
  open_slot text   NOT NULL,
  doc_no    text
);
CREATE UNIQUE INDEX ux_pandian_open_slot ON pandian (open_slot);

-- The lines of a count: the product as the stock row held it, its stock when
-- the count started (`book_qty`) and the quantity counted (NULL: not yet).
CREATE TABLE pandian_mx (
  pandian_id integer NOT NULL,
  line_no    integer NOT NULL,
  num        text,
  name       text,
  brand      text,
  unit       text,
  specs      text,
  book_qty   integer NOT NULL,
  counted    integer,
  PRIMARY KEY (pandian_id, line_no)
);

-- Product codes (条码) a hand scanner reads: each code belongs to one product
-- (number and name), a product may have several; the product number itself
-- works as a code without a row. Older clients never read it. An existing
-- database gets it from postgresql-upgrade-product-codes.sql.
CREATE TABLE product_code (
  id   serial       PRIMARY KEY,
  code varchar(100) NOT NULL,
  num  text         NOT NULL,
  name text         NOT NULL
);
CREATE UNIQUE INDEX ux_product_code_code ON product_code (code);
CREATE INDEX ix_product_code_num ON product_code (num, name);

-- Transfers in transit (调拨在途): one row per line of a transfer document
-- (DB) booked in two steps. The goods left `source` when the transfer was
-- dispatched (its issue rows are written then) and are in nobody's stock until
-- the target receives them (签收: `received`, receipt rows and a DR document)
-- or the source takes them back (退回: `taken_back`, red-ink issue rows and a
-- DT document). `sent - received - taken_back` is in transit. A transfer
-- document without rows here was booked in one step. Older clients never read
-- it. An existing database gets it from postgresql-upgrade-transfers.sql.
CREATE TABLE diaobo_zt (
  doc_no     text    NOT NULL,
  line_no    integer NOT NULL,
  source     text    NOT NULL,
  target     text    NOT NULL,
  sent       integer NOT NULL,
  received   integer NOT NULL DEFAULT 0,
  taken_back integer NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX ux_diaobo_zt_doc_line ON diaobo_zt (doc_no, line_no);
CREATE INDEX ix_diaobo_zt_target ON diaobo_zt (target, doc_no);

-- The release the clients compare their own version with.
INSERT INTO banben (version) VALUES ('2.9');
