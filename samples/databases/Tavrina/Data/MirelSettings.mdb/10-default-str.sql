-- The host product's default settings: key and value texts. The rule environment takes the
-- default author of new rules from ODBC_OWNERKEY and ODBC_OWNERTEXT (an Authors row of MirelBase).
CREATE TABLE Default_STR (
  "Key" VARCHAR(50) NOT NULL PRIMARY KEY,
  "Value" VARCHAR(255)
);

INSERT INTO Default_STR ("Key", "Value") VALUES
  ('ODBC_OWNERKEY', 'TAVRINA'),
  ('ODBC_OWNERTEXT', 'Tavrina Steel Design'),
  ('DEFAULT_LANGUAGE', 'RUS'),
  ('DEFAULT_STANDARD', 'ГОСТ'),
  ('DEFAULT_STEEL', 'С245'),
  ('DEFAULT_BOLT_CLASS', '5.8'),
  ('DEFAULT_WELD_LEG', '6');
