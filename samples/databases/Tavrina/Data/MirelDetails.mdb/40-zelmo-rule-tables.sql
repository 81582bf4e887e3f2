-- Details that joint rules place: the kinds of stiffener with their default sizes.
CREATE TABLE StiffenerTypes (
  Key VARCHAR(16) PRIMARY KEY,
  Section VARCHAR(32),
  Thickness DOUBLE,
  Chamfer DOUBLE
);
INSERT INTO StiffenerTypes (Key, Section, Thickness, Chamfer) VALUES
  ('FULL', 'Web', 10, 15), ('HALF', 'Web', 8, 15), ('FLANGE', 'Flange', 12, 20);
