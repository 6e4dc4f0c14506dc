-- Quarvel database: the application server's tables and the local database
-- "vuduvavu" share this schema. Load it into an empty or existing database; every
-- table is dropped and created again.
--
-- Conventions:
--  * utf8mb4 throughout; symbols (namad) use the Arabic yeh and kaf (U+064A, U+0643).
--  * Columns that statements compare, order, aggregate or bound as numbers are
--    numeric (day numbers, Unix times, prices, years, months, thresholds). The
--    rest are text, as the client reads most values as text.
--  * Screening percentages that cannot be computed are NULL (not "_"), so that a
--    numeric threshold never lets them pass.
--  * Day numbers (intDate, end_to_dateInt, pub_intDate) are PersianToInt() of the
--    Persian date text beside them.
--  * Table names are written in lower case; the server must run with
--    lower_case_table_names=1 because the client also writes SEASON, TRADES and
--    TimeServer.

SET NAMES utf8mb4;
SET FOREIGN_KEY_CHECKS = 0;

-- Notices shown at start-up: start notices, maintenance stops, the latest version.
DROP TABLE IF EXISTS information;
CREATE TABLE information (
  id            INT NOT NULL AUTO_INCREMENT,
  enabled       CHAR(1) NOT NULL DEFAULT '1',
  show_type     VARCHAR(50) NOT NULL DEFAULT '',
  message_type  VARCHAR(50) NOT NULL DEFAULT '',
  message       TEXT,
  other         VARCHAR(255) NOT NULL DEFAULT '',
  PRIMARY KEY (id),
  KEY ix_information_type (enabled, message_type)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Network time servers, asked in NUM order.
DROP TABLE IF EXISTS timeserver;
CREATE TABLE TimeServer (
  NUM         INT NOT NULL,
  server_url  VARCHAR(255) NOT NULL,
  PRIMARY KEY (NUM)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

DROP TABLE IF EXISTS industries;
CREATE TABLE industries (
  code  VARCHAR(10) NOT NULL,
  name  VARCHAR(100) NOT NULL,
  rate  VARCHAR(20) DEFAULT NULL,
  PRIMARY KEY (code),
  UNIQUE KEY ux_industries_name (name)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Listed companies. last_month_upd / last_season_upd: Unix seconds of the
-- arrival of the latest monthly / interim report.
DROP TABLE IF EXISTS companies;
CREATE TABLE companies (
  namad                       VARCHAR(30) NOT NULL,
  name                        VARCHAR(100) DEFAULT NULL,
  first_finance_month         TINYINT DEFAULT NULL,
  industry                    VARCHAR(100) DEFAULT NULL,
  type                        VARCHAR(20) DEFAULT NULL,
  tse_code                    VARCHAR(20) DEFAULT NULL,
  code                        VARCHAR(12) DEFAULT NULL,
  eng_url                     VARCHAR(200) DEFAULT NULL,
  fa_url                      VARCHAR(200) DEFAULT NULL,
  inscode                     VARCHAR(30) DEFAULT NULL,
  market2                     VARCHAR(30) DEFAULT NULL,
  shenavar                    VARCHAR(10) DEFAULT NULL,
  last_month_rep              VARCHAR(20) DEFAULT NULL,
  last_season_rep             VARCHAR(20) DEFAULT NULL,
  last_closing_price          VARCHAR(20) DEFAULT NULL,
  last_closing_price_percent  VARCHAR(20) DEFAULT NULL,
  industry_rate               VARCHAR(20) DEFAULT NULL,
  pe_position                 VARCHAR(2) DEFAULT NULL,
  nav                         VARCHAR(20) DEFAULT NULL,
  last_month_upd              BIGINT DEFAULT NULL,
  last_season_upd             BIGINT DEFAULT NULL,
  PRIMARY KEY (namad),
  KEY ix_companies_industry (industry),
  KEY ix_companies_inscode (inscode),
  KEY ix_companies_month_upd (last_month_upd),
  KEY ix_companies_season_upd (last_season_upd)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Quarterly results per fiscal year and quarter. net_benefit: the quarter's
-- profit in million rials; TTM: the sum of the last four quarters ('' while
-- fewer exist); CANSLIM: growth in percent over the same quarter of the year
-- before (NULL in the first year); value: the year's profit on the quarter-4 row.
DROP TABLE IF EXISTS season;
CREATE TABLE season (
  id              INT NOT NULL AUTO_INCREMENT,
  namad           VARCHAR(30) NOT NULL,
  year            SMALLINT NOT NULL,
  period          TINYINT NOT NULL,
  value           VARCHAR(16) NOT NULL DEFAULT '',
  net_benefit     VARCHAR(16) DEFAULT NULL,
  TTM             VARCHAR(16) NOT NULL DEFAULT '',
  CANSLIM         VARCHAR(11) DEFAULT NULL,
  pub_intDate     INT DEFAULT NULL,
  pub_date_per    VARCHAR(20) NOT NULL DEFAULT '',
  end_to_date     VARCHAR(12) DEFAULT NULL,
  end_to_dateInt  INT DEFAULT NULL,
  PRIMARY KEY (id),
  UNIQUE KEY ux_season_period (namad, year, period),
  KEY ix_season_end (namad, end_to_dateInt)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Monthly production and sales per product; prd_name 'total_mablagh' holds the
-- month's totals. Quantities, prices and amounts are text (empty allowed).
DROP TABLE IF EXISTS forush;
CREATE TABLE forush (
  id               INT NOT NULL AUTO_INCREMENT,
  namad            VARCHAR(30) NOT NULL,
  year             SMALLINT NOT NULL,
  month            TINYINT NOT NULL,
  prd_name         VARCHAR(100) NOT NULL,
  unit             VARCHAR(30) DEFAULT NULL,
  prd_percent      DECIMAL(7,2) DEFAULT NULL,
  prd_percent_mah  DECIMAL(7,2) DEFAULT NULL,
  tolid_mah        VARCHAR(20) NOT NULL DEFAULT '',
  tolid_kol        VARCHAR(20) NOT NULL DEFAULT '',
  forush_mah       VARCHAR(20) NOT NULL DEFAULT '',
  forush_kol       VARCHAR(20) NOT NULL DEFAULT '',
  nerkh_mah        VARCHAR(20) NOT NULL DEFAULT '',
  nerkh_kol        VARCHAR(20) NOT NULL DEFAULT '',
  mablagh_mah      VARCHAR(20) NOT NULL DEFAULT '',
  mablagh_kol      VARCHAR(20) NOT NULL DEFAULT '',
  nerkh_roshd_mah  DECIMAL(10,2) DEFAULT NULL,
  PRIMARY KEY (id),
  KEY ix_forush_month (namad, year, month),
  KEY ix_forush_product (namad, prd_name, year, month)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Daily trades, one row per symbol and trading day (the key that the chart
-- viewer's REPLACE relies on). Prices in rials. t* are the adjusted prices.
-- haghighi_* / hoghughi_*: volumes and counts of individual / institutional
-- buyers and sellers; *_net = buys - sells. The columns after nav are declared
-- by the client's local trade query but never read; the demo data leaves them NULL.
DROP TABLE IF EXISTS trades;
CREATE TABLE trades (
  namad                  VARCHAR(30) NOT NULL,
  intDate                INT NOT NULL,
  date_per               VARCHAR(10) NOT NULL,
  first_price            BIGINT DEFAULT NULL,
  max_price              BIGINT DEFAULT NULL,
  min_price              BIGINT DEFAULT NULL,
  last_deal_price        BIGINT DEFAULT NULL,
  closing_price          BIGINT DEFAULT NULL,
  topen                  VARCHAR(15) DEFAULT NULL,
  thigh                  VARCHAR(15) DEFAULT NULL,
  tlow                   VARCHAR(15) DEFAULT NULL,
  tclose                 VARCHAR(15) DEFAULT NULL,
  haghighi_net           BIGINT DEFAULT NULL,
  hoghughi_net           BIGINT DEFAULT NULL,
  haghighi_kharid        BIGINT DEFAULT NULL,
  haghighi_kharid_tedad  BIGINT DEFAULT NULL,
  haghighi_forush        BIGINT DEFAULT NULL,
  haghighi_forush_tedad  BIGINT DEFAULT NULL,
  hoghughi_kharid        BIGINT DEFAULT NULL,
  hoghughi_kharid_tedad  BIGINT DEFAULT NULL,
  hoghughi_forush        BIGINT DEFAULT NULL,
  hoghughi_forush_tedad  BIGINT DEFAULT NULL,
  PE                     VARCHAR(10) DEFAULT NULL,
  PS                     VARCHAR(10) DEFAULT NULL,
  nav                    VARCHAR(10) DEFAULT NULL,
  name                   VARCHAR(45) DEFAULT NULL,
  `count`                INT DEFAULT NULL,
  volume                 BIGINT DEFAULT NULL,
  value                  BIGINT DEFAULT NULL,
  last_day_pice          BIGINT DEFAULT NULL,
  last_deal_change       BIGINT DEFAULT NULL,
  last_deal_percent      DOUBLE DEFAULT NULL,
  closing_pice_change    BIGINT DEFAULT NULL,
  closing_price_percent  DOUBLE DEFAULT NULL,
  year                   VARCHAR(5) DEFAULT NULL,
  month                  VARCHAR(5) DEFAULT NULL,
  day                    VARCHAR(5) DEFAULT NULL,
  date_eng               VARCHAR(12) DEFAULT NULL,
  PRIMARY KEY (namad, intDate)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Daily index values: "بورس", "فرابورس", "هم وزن" and one per industry name.
-- value: decimal text with "." (the client takes the whole part).
DROP TABLE IF EXISTS shakhes;
CREATE TABLE shakhes (
  name     VARCHAR(100) NOT NULL,
  date     VARCHAR(10) NOT NULL,
  intDate  INT NOT NULL,
  value    VARCHAR(20) DEFAULT NULL,
  PRIMARY KEY (name, intDate)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Released versions, newest = highest NUM.
DROP TABLE IF EXISTS updates;
CREATE TABLE updates (
  NUM          INT NOT NULL,
  date         VARCHAR(10) DEFAULT NULL,
  version      VARCHAR(20) DEFAULT NULL,
  published    VARCHAR(30) DEFAULT NULL,
  description  TEXT,
  PRIMARY KEY (NUM)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Shareholder meetings; intDate is the meeting day.
DROP TABLE IF EXISTS majma;
CREATE TABLE majma (
  id       INT NOT NULL AUTO_INCREMENT,
  namad    VARCHAR(30) NOT NULL,
  name     VARCHAR(60) DEFAULT NULL,
  type     VARCHAR(100) DEFAULT NULL,
  dastur   VARCHAR(150) DEFAULT NULL,
  date     VARCHAR(11) DEFAULT NULL,
  intDate  INT DEFAULT NULL,
  time     VARCHAR(20) DEFAULT NULL,
  address  VARCHAR(200) DEFAULT NULL,
  detail   TEXT,
  url      VARCHAR(200) DEFAULT NULL,
  url_pdf  VARCHAR(200) DEFAULT NULL,
  PRIMARY KEY (id),
  KEY ix_majma_namad (namad, intDate),
  KEY ix_majma_date (intDate)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Financial ratios per fiscal year and quarter (text, NULL when unknown).
DROP TABLE IF EXISTS finance;
CREATE TABLE finance (
  id      INT NOT NULL AUTO_INCREMENT,
  NAMAD   VARCHAR(30) NOT NULL,
  year    SMALLINT NOT NULL,
  period  TINYINT NOT NULL,
  CR      VARCHAR(20) DEFAULT NULL,
  QR      VARCHAR(20) DEFAULT NULL,
  ITR     VARCHAR(20) DEFAULT NULL,
  OTPR    VARCHAR(20) DEFAULT NULL,
  DPPR    VARCHAR(20) DEFAULT NULL,
  ATR     VARCHAR(20) DEFAULT NULL,
  FATR    VARCHAR(20) DEFAULT NULL,
  GPMR    VARCHAR(20) DEFAULT NULL,
  OPMR    VARCHAR(20) DEFAULT NULL,
  NPMR    VARCHAR(20) DEFAULT NULL,
  ORR     VARCHAR(20) DEFAULT NULL,
  DR      VARCHAR(20) DEFAULT NULL,
  CDSV    VARCHAR(20) DEFAULT NULL,
  IRR     VARCHAR(20) DEFAULT NULL,
  ROE     VARCHAR(20) DEFAULT NULL,
  PRIMARY KEY (id),
  UNIQUE KEY ux_finance_period (NAMAD, year, period)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- The screening table, one row per symbol. Flags are '1' / '0'. tadil_tick is a
-- code: '1' judged and passed, '0' judged and failed, '-1'..'-5' not judgeable.
-- TTM1..TTM5: the last five TTM values, newest first; CANSLIM1..4 and
-- CANSLIM_percent1..4: the growth (million rials, '-' leading when negative) and
-- growth percent of the last four quarters, newest first.
DROP TABLE IF EXISTS tessavar;
CREATE TABLE tessavar (
  namad                      VARCHAR(30) NOT NULL,
  TTM_diff1                  DECIMAL(12,2) DEFAULT NULL,
  TTM_diff2                  DECIMAL(12,2) DEFAULT NULL,
  TTM_tick                   CHAR(2) DEFAULT NULL,
  TTM_Plus                   CHAR(2) DEFAULT NULL,
  TTM_canCalculate           INT DEFAULT NULL,
  CANSLIM_percent1           DECIMAL(12,2) DEFAULT NULL,
  CANSLIM_percent2           DECIMAL(12,2) DEFAULT NULL,
  CANSLIM_percent3           DECIMAL(12,2) DEFAULT NULL,
  CANSLIM_percent4           DECIMAL(12,2) DEFAULT NULL,
  CANSLIM_tick               CHAR(2) DEFAULT NULL,
  CANSLIM_Plus               CHAR(2) DEFAULT NULL,
  CANSLIM_canCalculate       INT DEFAULT NULL,
  TTM1                       VARCHAR(16) DEFAULT NULL,
  TTM2                       VARCHAR(16) DEFAULT NULL,
  TTM3                       VARCHAR(16) DEFAULT NULL,
  TTM4                       VARCHAR(16) DEFAULT NULL,
  TTM5                       VARCHAR(16) DEFAULT NULL,
  CANSLIM1                   VARCHAR(16) DEFAULT NULL,
  CANSLIM2                   VARCHAR(16) DEFAULT NULL,
  CANSLIM3                   VARCHAR(16) DEFAULT NULL,
  CANSLIM4                   VARCHAR(16) DEFAULT NULL,
  tadil_tick                 VARCHAR(2) DEFAULT NULL,
  tadil_plus                 CHAR(2) DEFAULT NULL,
  tadil_diff                 DECIMAL(12,2) DEFAULT NULL,
  type_tolidi                CHAR(2) DEFAULT NULL,
  type_khadamati             CHAR(2) DEFAULT NULL,
  tadil_plus_10              CHAR(2) DEFAULT NULL,
  tadil_plus_20              CHAR(2) DEFAULT NULL,
  tadil_plus_30              CHAR(2) DEFAULT NULL,
  tadil_plus_40              CHAR(2) DEFAULT NULL,
  tadil_plus_50              CHAR(2) DEFAULT NULL,
  tadil_plus_60              CHAR(2) DEFAULT NULL,
  tadil_plus_70              CHAR(2) DEFAULT NULL,
  tadil_plus_80              CHAR(2) DEFAULT NULL,
  tadil_plus_90              CHAR(2) DEFAULT NULL,
  tadil_plus_100             CHAR(2) DEFAULT NULL,
  market                     VARCHAR(11) DEFAULT NULL,
  industry                   VARCHAR(45) DEFAULT NULL,
  rection                    CHAR(3) DEFAULT NULL,
  rection_diff               DECIMAL(12,2) DEFAULT NULL,
  extra_ttm                  CHAR(1) DEFAULT NULL,
  extra_canslim              CHAR(1) DEFAULT NULL,
  maxprd_cur_per_month_diff  VARCHAR(15) DEFAULT NULL,
  companyType                CHAR(2) DEFAULT NULL,
  nav                        VARCHAR(20) DEFAULT NULL,
  pnav                       VARCHAR(20) DEFAULT NULL,
  namad_type                 VARCHAR(20) DEFAULT NULL,
  PRIMARY KEY (namad)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Daily screening history: quarvel holds one character per criterion ('1' met),
-- seven characters (six in older rows).
DROP TABLE IF EXISTS tessavar_history;
CREATE TABLE tessavar_history (
  id       INT NOT NULL AUTO_INCREMENT,
  date     VARCHAR(10) NOT NULL,
  quarvel  VARCHAR(7) NOT NULL,
  namad    VARCHAR(30) NOT NULL,
  PRIMARY KEY (id),
  KEY ix_history_date (date, quarvel)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Support chat: order_id1 the sender's code, order_id2 the receiver's; staff
-- replies carry from_name 'Quarvel'.
DROP TABLE IF EXISTS chat;
CREATE TABLE chat (
  id         INT NOT NULL AUTO_INCREMENT,
  order_id1  CHAR(8) DEFAULT NULL,
  from_name  VARCHAR(100) DEFAULT NULL,
  order_id2  CHAR(8) DEFAULT NULL,
  to_name    VARCHAR(100) DEFAULT NULL,
  message    TEXT,
  date       VARCHAR(10) DEFAULT NULL,
  time       VARCHAR(20) DEFAULT NULL,
  unix_time  BIGINT DEFAULT NULL,
  version    VARCHAR(20) DEFAULT NULL,
  viewed     CHAR(1) NOT NULL DEFAULT '0',
  PRIMARY KEY (id),
  KEY ix_chat_from (order_id1),
  KEY ix_chat_to (order_id2, from_name, viewed)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Support requests (written only).
DROP TABLE IF EXISTS message;
CREATE TABLE message (
  id        INT NOT NULL AUTO_INCREMENT,
  name      VARCHAR(100) DEFAULT NULL,
  tel       VARCHAR(20) DEFAULT NULL,
  email     VARCHAR(200) DEFAULT NULL,
  message   TEXT,
  date      VARCHAR(10) DEFAULT NULL,
  code      CHAR(8) DEFAULT NULL,
  version   VARCHAR(20) DEFAULT NULL,
  order_id  CHAR(8) DEFAULT NULL,
  PRIMARY KEY (id),
  KEY ix_message_order (order_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- User accounts, keyed by the eight-character user code.
DROP TABLE IF EXISTS accounts;
CREATE TABLE accounts (
  order_id        CHAR(8) NOT NULL,
  name            VARCHAR(100) DEFAULT NULL,
  family          VARCHAR(100) DEFAULT NULL,
  tel             VARCHAR(11) DEFAULT NULL,
  email           VARCHAR(200) DEFAULT NULL,
  email_verified  CHAR(1) NOT NULL DEFAULT '0',
  phone_verified  CHAR(1) NOT NULL DEFAULT '0',
  PRIMARY KEY (order_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- ---------------------------------------------------------------------------
-- The stand-in server's own tables.

-- Market snapshot per company for the company-data REST service (the JSON
-- members of the at-a-glance and peer replies). supply_demand: a JSON array of
-- up to five order-book rows, each [row, supply count, demand count, demand
-- price, supply price, demand volume, supply volume].
DROP TABLE IF EXISTS company_view;
CREATE TABLE company_view (
  namad                   VARCHAR(30) NOT NULL,
  inscode                 VARCHAR(30) NOT NULL,
  title                   VARCHAR(200) DEFAULT NULL,
  symbol_status           VARCHAR(50) DEFAULT NULL,
  last_price_time         VARCHAR(30) DEFAULT NULL,
  price_close             BIGINT DEFAULT NULL,
  price_close_percent     DECIMAL(6,2) DEFAULT NULL,
  price_open              BIGINT DEFAULT NULL,
  price_final             BIGINT DEFAULT NULL,
  price_final_percent     DECIMAL(6,2) DEFAULT NULL,
  price_yesterday_final   BIGINT DEFAULT NULL,
  price_day_max           BIGINT DEFAULT NULL,
  price_day_min           BIGINT DEFAULT NULL,
  price_mojaz_max         BIGINT DEFAULT NULL,
  price_mojaz_min         BIGINT DEFAULT NULL,
  trade_count             BIGINT DEFAULT NULL,
  trade_volume            BIGINT DEFAULT NULL,
  trade_value             BIGINT DEFAULT NULL,
  month_vol_avg           BIGINT DEFAULT NULL,
  base_vol                BIGINT DEFAULT NULL,
  tedad_saham             BIGINT DEFAULT NULL,
  eps                     VARCHAR(20) DEFAULT NULL,
  pe                      VARCHAR(20) DEFAULT NULL,
  sector_pe               VARCHAR(20) DEFAULT NULL,
  ps                      VARCHAR(20) DEFAULT NULL,
  saham_shenavar          VARCHAR(10) DEFAULT NULL,
  supply_demand           TEXT,
  kharid_haghighi_volume  BIGINT DEFAULT NULL,
  kharid_haghighi_count   BIGINT DEFAULT NULL,
  kharid_hoghoghi_volume  BIGINT DEFAULT NULL,
  kharid_hoghoghi_count   BIGINT DEFAULT NULL,
  foroosh_haghighi_volume BIGINT DEFAULT NULL,
  foroosh_haghighi_count  BIGINT DEFAULT NULL,
  foroosh_hoghoghi_volume BIGINT DEFAULT NULL,
  foroosh_hoghoghi_count  BIGINT DEFAULT NULL,
  PRIMARY KEY (namad),
  UNIQUE KEY ux_company_view_inscode (inscode)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Server state as name/value rows; 'data_current' = '1' marks the data as
-- current (what isServerUpdated reports), 'data_date' the Persian date of the
-- latest trading day loaded.
DROP TABLE IF EXISTS server_state;
CREATE TABLE server_state (
  name          VARCHAR(50) NOT NULL,
  value         VARCHAR(255) DEFAULT NULL,
  updated_unix  BIGINT DEFAULT NULL,
  PRIMARY KEY (name)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Outgoing SMS and e-mail, delivered by the gateways, never sent directly.
DROP TABLE IF EXISTS outbox;
CREATE TABLE outbox (
  id            BIGINT NOT NULL AUTO_INCREMENT,
  kind          VARCHAR(10) NOT NULL,            -- 'sms' or 'email'
  order_id      CHAR(8) DEFAULT NULL,            -- the signed-in user who asked
  recipient     VARCHAR(255) NOT NULL,           -- mobile number or e-mail address(es)
  template      VARCHAR(50) DEFAULT NULL,        -- SMS template ('verify_tel', 'simple')
  subject       VARCHAR(255) DEFAULT NULL,
  body          MEDIUMTEXT,
  is_html       TINYINT NOT NULL DEFAULT 0,
  remote_addr   VARCHAR(64) DEFAULT NULL,
  created_unix  BIGINT NOT NULL,
  sent_unix     BIGINT DEFAULT NULL,
  status        VARCHAR(20) NOT NULL DEFAULT 'pending',
  PRIMARY KEY (id),
  KEY ix_outbox_user (order_id, kind, created_unix),
  KEY ix_outbox_status (status, created_unix)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Failed sign-ins per client address, for throttling.
DROP TABLE IF EXISTS auth_throttle;
CREATE TABLE auth_throttle (
  address        VARCHAR(64) NOT NULL,
  failures       INT NOT NULL DEFAULT 0,
  window_start   BIGINT NOT NULL,
  blocked_until  BIGINT NOT NULL DEFAULT 0,
  PRIMARY KEY (address)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

SET FOREIGN_KEY_CHECKS = 1;
