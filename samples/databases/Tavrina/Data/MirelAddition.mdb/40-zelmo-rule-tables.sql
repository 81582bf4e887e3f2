-- Data tables that joint rules read through their table functions: a key column, the section
-- the rows belong to, and the values.
CREATE TABLE EndPlateSizes (
  Key INTEGER PRIMARY KEY,
  Section VARCHAR(32),
  Thickness DOUBLE,
  Height DOUBLE,
  BoltRows SMALLINT
);
INSERT INTO EndPlateSizes (Key, Section, Thickness, Height, BoltRows) VALUES
  (1, 'IPE200', 12, 200, 2), (2, 'IPE240', 15, 240, 2), (3, 'IPE300', 15, 300, 3),
  (4, 'IPE360', 20, 360, 3), (5, 'IPE400', 20, 400, 4), (6, 'HEA300', 25, 290, 4);
