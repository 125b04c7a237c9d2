-- Made from src/db/schema_def.cpp by tools/schema_scripts: edit that, not this file.
--
-- Tables of the embedded (SQLite) database, as the client creates them in a
-- new file; it adds the later ones to an older file when it opens it.
--
-- Conventions shared with the server scripts: every text column holds the text
-- exactly as the client writes it; `time` holds 'yyyy-MM-dd HH:mm:ss' so that
-- it orders correctly against the 'yyyy-MM-dd' bounds of the ledger queries;
-- `quantity` is a whole number the database can SUM and that accepts quoted
-- decimal text ('12'). Column `unit` holds the model (型号) and `specs` the
-- unit of measure (单位).

-- The stock (库存): one row per product and storeroom, `time` its last
-- receipt. A product has one stock row per storeroom: (num, name, place)
-- identifies it. The client looks before creating a row; the unique index
-- stops two clients that create the same product at the same moment. A file
-- made before the index existed gets it when the client opens the file, unless
-- the file already holds such duplicates (then it works on without the index).
CREATE TABLE tab_total (
  num      TEXT,
  name     TEXT,
  brand    TEXT,
  unit     TEXT,
  specs    TEXT,
  quantity INTEGER,
  time     TEXT,
  place    TEXT
);
CREATE INDEX ix_tab_total_place_name ON tab_total (place, name);
CREATE UNIQUE INDEX ux_tab_total_num_name_place ON tab_total (num, name, place);

-- The stock-out ledger (出库): one row per product issued, `log` the project
-- it went to.
CREATE TABLE chu_ku (
  num      TEXT,
  name     TEXT,
  brand    TEXT,
  unit     TEXT,
  specs    TEXT,
  quantity INTEGER,
  time     TEXT,
  place    TEXT,
  log      TEXT
);
CREATE INDEX ix_chu_ku_place_time ON chu_ku (place, time);

-- The stock-in ledger (入库): one row per product received.
CREATE TABLE ru_ku (
  num      TEXT,
  name     TEXT,
  brand    TEXT,
  unit     TEXT,
  specs    TEXT,
  quantity INTEGER,
  time     TEXT,
  place    TEXT
);
CREATE INDEX ix_ru_ku_place_time ON ru_ku (place, time);

-- The projects (项目) of each storeroom: `ming_cheng` the name, `di_dian` the
-- storeroom.
CREATE TABLE xiangmu_mc (
  ming_cheng TEXT,
  di_dian    TEXT
);
CREATE INDEX ix_xiangmu_mc_di_dian ON xiangmu_mc (di_dian);

-- The operators; `address` is the storeroom an operator works in.
CREATE TABLE user_tab (
  id       INTEGER PRIMARY KEY,
  username TEXT,
  password TEXT,
  address  TEXT,
  state    INTEGER DEFAULT 0
);
CREATE UNIQUE INDEX ux_user_tab_username ON user_tab (username);

-- The release (版本) the clients compare their own version with.
CREATE TABLE banben (
  version TEXT
);

-- The minimum stock of a stock row (same key as tab_total); a row without one
-- has no minimum. Only the stock overview reads and writes it. A file made
-- before the minimum stock table existed gets it when the client opens it.
CREATE TABLE min_stock (
  num          TEXT,
  name         TEXT,
  place        TEXT,
  min_quantity INTEGER
);
CREATE UNIQUE INDEX ux_min_stock_num_name_place ON min_stock (num, name, place);

-- What the client lets each operator do, beyond the rules of the account ids
-- (1: super administrator, 2: no stock-in), and whether the account is
-- disabled: one row per operator and name ('issue', 'receive',
-- 'edit_minimums', 'manage_operators', 'disabled'), value 1 or 0. A name
-- without a row keeps what the id rule gives, so a right added later needs
-- rows, not columns. Older clients never read it (a disabled operator can
-- still log in with them). A file made before the operator rights table
-- existed gets it when the client opens it.
CREATE TABLE user_rights (
  user_id INTEGER NOT NULL,
  name    TEXT    NOT NULL,
  value   INTEGER NOT NULL,
  PRIMARY KEY (user_id, name)
);

-- Documents (单据): every stock-out, stock-in, reversal and return this client
-- books is one numbered document over the ledger rows it wrote in the same
-- transaction. Older clients never read these tables; the ledgers keep exactly
-- their columns. `doc_no` is kind + day + serial ('CK20240305-0007'), unique;
-- `serial` the number within kind and day (the stamp's date). `ref_no` names
-- the document a reversal (HC) or return (TK) was booked against ('' for
-- none), `reversed_by` the reversal of this one (NULL while there is none). A
-- file made before the document tables (单据) existed gets them when the
-- client opens it.
CREATE TABLE danju (
  doc_no      TEXT    NOT NULL,
  kind        TEXT    NOT NULL,
  serial      INTEGER NOT NULL,
  time        TEXT,
  place       TEXT,
  project     TEXT,
  account     TEXT,
  ref_no      TEXT,
  reason      TEXT,
  reversed_by TEXT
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
  doc_no   TEXT    NOT NULL,
  line_no  INTEGER NOT NULL,
  num      TEXT,
  name     TEXT,
  brand    TEXT,
  unit     TEXT,
  specs    TEXT,
  quantity INTEGER NOT NULL,
  project  TEXT,
  returned INTEGER NOT NULL DEFAULT 0,
  ref_line INTEGER NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX ux_danju_mx_doc_line ON danju_mx (doc_no, line_no);

-- Stocktakes (库存盘点): a count of one storeroom's stock, open while the
-- operators count, then posted as one stocktake document (PD) or voided. Older
-- clients never read these tables. `open_slot` holds the storeroom while the
-- count is open and '#' + id once it is closed, so the unique key on it lets
-- one open count per storeroom exist, whoever starts it. A file made before
-- the stocktake tables (库存盘点) existed gets them when the client opens it.
CREATE TABLE pandian (
  id        INTEGER PRIMARY KEY,
  place     TEXT    NOT NULL,
  keyword   TEXT,
  started   TEXT,
  account   TEXT,
  state     TEXT    NOT NULL,
  open_slot TEXT    NOT NULL,
  doc_no    TEXT
);
CREATE UNIQUE INDEX ux_pandian_open_slot ON pandian (open_slot);

-- The lines of a count: the product as the stock row held it, its stock when
-- the count started (`book_qty`) and the quantity counted (NULL: not yet).
CREATE TABLE pandian_mx (
  pandian_id INTEGER NOT NULL,
  line_no    INTEGER NOT NULL,
  num        TEXT,
  name       TEXT,
  brand      TEXT,
  unit       TEXT,
  specs      TEXT,
  book_qty   INTEGER NOT NULL,
  counted    INTEGER,
  PRIMARY KEY (pandian_id, line_no)
);

-- Product codes (条码) a hand scanner reads: each code belongs to one product
-- (number and name), a product may have several; the product number itself
-- works as a code without a row. Older clients never read it. A file made
-- before the product code table (条码) existed gets it when the client opens
-- it.
CREATE TABLE product_code (
  id   INTEGER PRIMARY KEY AUTOINCREMENT,
  code TEXT    NOT NULL,
  num  TEXT    NOT NULL,
  name TEXT    NOT NULL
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
-- it. A file made before the transit table of transfers (调拨在途) existed
-- gets it when the client opens it.
CREATE TABLE diaobo_zt (
  doc_no     TEXT    NOT NULL,
  line_no    INTEGER NOT NULL,
  source     TEXT    NOT NULL,
  target     TEXT    NOT NULL,
  sent       INTEGER NOT NULL,
  received   INTEGER NOT NULL DEFAULT 0,
  taken_back INTEGER NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX ux_diaobo_zt_doc_line ON diaobo_zt (doc_no, line_no);
CREATE INDEX ix_diaobo_zt_target ON diaobo_zt (target, doc_no);
