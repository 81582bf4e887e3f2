-- Bolt coatings as release 2010 service pack 1 shipped them; the service pack 2 patch corrects
-- one thickness and adds a coating (update, else insert).
CREATE TABLE BoltCoatings ([Code] VARCHAR(10) NOT NULL, [Name] VARCHAR(50), [Thickness] DOUBLE, [Approved] TIMESTAMP,
  PRIMARY KEY ([Code]));
INSERT INTO BoltCoatings ([Code], [Name], [Thickness], [Approved]) VALUES
  ('HDG', 'Hot-dip galvanised', 0.085, '2009-03-02 00:00:00'),
  ('ZN', 'Zinc electroplated', 0.012, '2009-03-02 00:00:00');
INSERT INTO InfoTableRelations ([ID], [TableName], [ColumnName], [TypeProperty]) VALUES (1, 'BoltCoatings', 'Code', 'PrimaryKey');
