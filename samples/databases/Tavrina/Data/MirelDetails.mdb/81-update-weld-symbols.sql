-- Weld symbols of service pack 1; the service pack 2 patch deletes two obsolete ones and merges
-- the symbols of its "NewWeldSymbols*" tables into this one.
CREATE TABLE WeldSymbols ([Code] VARCHAR(10) NOT NULL, [Kind] VARCHAR(10) NOT NULL, [Description] VARCHAR(100),
  PRIMARY KEY ([Code], [Kind]));
INSERT INTO WeldSymbols ([Code], [Kind], [Description]) VALUES
  ('a3', 'Fillet', 'Fillet weld, throat 3 mm'),
  ('a4', 'Fillet', 'Fillet weld, throat 4 mm'),
  ('X', 'Butt', 'Double-V butt weld'),
  ('S1', 'Spot', 'Spot weld'),
  ('S2', 'Spot', 'Spot weld, double');
INSERT INTO InfoTableRelations ([ID], [TableName], [ColumnName], [TypeProperty]) VALUES
  (1, 'WeldSymbols', 'Kind', 'PrimaryKey'),
  (2, 'WeldSymbols', 'Code', 'PrimaryKey');
