-- The anchor bolts a base plate's dialog offers in its combo box: key and name, as a combo
-- source needs them, and the diameter.
CREATE TABLE AnchorBolts (
  Key VARCHAR(16) PRIMARY KEY,
  RunName VARCHAR(64),
  Diameter DOUBLE
);
INSERT INTO AnchorBolts (Key, RunName, Diameter) VALUES
  ('M20', 'Anchor M20, grade 5.6', 20), ('M24', 'Anchor M24, grade 8.8', 24),
  ('M30', 'Anchor M30, grade 8.8', 30), ('M36', 'Anchor M36, grade 8.8', 36);
