-- Rows that only the local database "vuduvavu" holds, loaded after the demo
-- data: one more company, "محلي" (Arabic letters, as every symbol), a copy of
-- the first company by symbol with its quarters, sales, trades and screening
-- row. Screens on the local data path show it; the server never has it.
SET @src = (SELECT MIN(namad) FROM companies);
SET @dst = 'محلي';

CREATE TEMPORARY TABLE local_companies AS SELECT * FROM companies WHERE namad = @src;
UPDATE local_companies SET namad = @dst, name = 'شركت محلي', inscode = '99999999999999999',
       tse_code = '99999', code = 'IRO1MHLI0001';
INSERT INTO companies SELECT * FROM local_companies;
DROP TEMPORARY TABLE local_companies;

CREATE TEMPORARY TABLE local_season AS SELECT * FROM season WHERE namad = @src;
UPDATE local_season SET namad = @dst, id = id + 10000000;
INSERT INTO season SELECT * FROM local_season;
DROP TEMPORARY TABLE local_season;

CREATE TEMPORARY TABLE local_forush AS SELECT * FROM forush WHERE namad = @src;
UPDATE local_forush SET namad = @dst, id = id + 10000000;
INSERT INTO forush SELECT * FROM local_forush;
DROP TEMPORARY TABLE local_forush;

CREATE TEMPORARY TABLE local_trades AS SELECT * FROM trades WHERE namad = @src;
UPDATE local_trades SET namad = @dst;
INSERT INTO trades SELECT * FROM local_trades;
DROP TEMPORARY TABLE local_trades;

CREATE TEMPORARY TABLE local_tessavar AS SELECT * FROM tessavar WHERE namad = @src;
UPDATE local_tessavar SET namad = @dst;
INSERT INTO tessavar SELECT * FROM local_tessavar;
DROP TEMPORARY TABLE local_tessavar;
