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

CREATE TABLE tab_total (
  num      text,
  name     text,
  brand    text,
  unit     text,
  specs    text,
  quantity integer,
  time     text COLLATE "C",
  place    text
);
CREATE INDEX ix_tab_total_place_name ON tab_total (place, name);
-- A product has one stock row per storeroom: (num, name, place) identifies
-- it. This client serialises its own declarations of a new product; the
-- unique index that also stops older clients is an opt-in step
-- (postgresql-unique-stock-rows.sql, see its header for what it costs them).

CREATE TABLE chu_ku (
  num      text,
  name     text,
  brand    text,
  unit     text,
  specs    text,
  quantity integer,
  time     text COLLATE "C",
  place    text,
  log      text
);
CREATE INDEX ix_chu_ku_place_time ON chu_ku (place, time);

CREATE TABLE ru_ku (
  num      text,
  name     text,
  brand    text,
  unit     text,
  specs    text,
  quantity integer,
  time     text COLLATE "C",
  place    text
);
CREATE INDEX ix_ru_ku_place_time ON ru_ku (place, time);

CREATE TABLE xiangmu_mc (
  ming_cheng text,
  di_dian    text
);
CREATE INDEX ix_xiangmu_mc_di_dian ON xiangmu_mc (di_dian);

CREATE TABLE user_tab (
  id       integer PRIMARY KEY,
  username text,
  password text,
  address  text,
  state    integer DEFAULT 0
);
CREATE UNIQUE INDEX ux_user_tab_username ON user_tab (username);

CREATE TABLE banben (
  version text
);

-- The minimum stock of a stock row (same key as tab_total); a row without
-- one has no minimum. Only the stock overview reads and writes it. An
-- existing database gets it from postgresql-upgrade-min-stock.sql.
CREATE TABLE min_stock (
  num          text,
  name         text,
  place        text,
  min_quantity integer
);
CREATE UNIQUE INDEX ux_min_stock_num_name_place ON min_stock (num, name, place);

-- What the client lets each operator do beyond the rules of the account ids,
-- and whether the account is disabled: one row per operator and name
-- ('issue', 'receive', 'edit_minimums', 'manage_operators', 'disabled'),
-- value 1 or 0; a name without a row keeps what the id rule gives. Older
-- clients never read it. An existing database gets it from
-- postgresql-upgrade-user-rights.sql.
CREATE TABLE user_rights (
  user_id integer     NOT NULL,
  name    varchar(50) NOT NULL,
  value   integer     NOT NULL,
  PRIMARY KEY (user_id, name)
);

-- The release the clients compare their own version with.
INSERT INTO banben (version) VALUES ('2.9');
