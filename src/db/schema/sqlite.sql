-- Tables of the embedded (SQLite) database. The client runs this script when
-- it creates a new embedded database file; one statement per ';'.
--
-- Conventions shared with the server scripts: every text column holds the
-- text exactly as the client writes it; `time` holds 'yyyy-MM-dd HH:mm:ss' so
-- that it orders correctly against the 'yyyy-MM-dd' bounds of the ledger
-- queries; `quantity` is a whole number the database can SUM and that accepts
-- quoted decimal text ('12'). Column `unit` holds the model (型号) and
-- `specs` the unit of measure (单位).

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
-- A product has one stock row per storeroom: (num, name, place) identifies
-- it. The client looks before creating a row; the index stops two clients
-- that create the same product at the same moment. A file made before the
-- index existed gets it when the client opens the file, unless the file
-- already holds such duplicates (then it works on without the index).
CREATE UNIQUE INDEX ux_tab_total_num_name_place ON tab_total (num, name, place);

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

CREATE TABLE xiangmu_mc (
  ming_cheng TEXT,
  di_dian    TEXT
);
CREATE INDEX ix_xiangmu_mc_di_dian ON xiangmu_mc (di_dian);

CREATE TABLE user_tab (
  id       INTEGER PRIMARY KEY,
  username TEXT,
  password TEXT,
  address  TEXT,
  state    INTEGER DEFAULT 0
);
CREATE UNIQUE INDEX ux_user_tab_username ON user_tab (username);

CREATE TABLE banben (
  version TEXT
);

-- The minimum stock of a stock row (same key as tab_total); a row without
-- one has no minimum. Only the stock overview reads and writes it. A file
-- made before the table existed gets it when the client opens the file.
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
-- still log in with them). A file made before the table existed gets it when
-- the client opens the file.
CREATE TABLE user_rights (
  user_id INTEGER NOT NULL,
  name    TEXT    NOT NULL,
  value   INTEGER NOT NULL,
  PRIMARY KEY (user_id, name)
);
