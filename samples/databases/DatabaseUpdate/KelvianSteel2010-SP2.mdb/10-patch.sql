-- Service pack 2 of release 2010 (version 10.0, service pack 2, build 200): one row per kind of
-- table operation the launcher's database update performs.
CREATE TABLE VlkVersion ([Attribute] VARCHAR(255) PRIMARY KEY NOT NULL, [Value] VARCHAR(255) NOT NULL);
INSERT INTO VlkVersion ([Attribute], [Value]) VALUES
  ('MajorNumber', '10'), ('MinorNumber', '0'), ('CommMajorVersion', '2010'), ('CommMinorVersion', '1'),
  ('CommSPNumber', '2'), ('BuildNumber', '200');
CREATE TABLE UpdateTable ([ID] INTEGER NOT NULL, [DatabaseName] VARCHAR(50), [SourceTable] VARCHAR(50), [TargetTable] VARCHAR(50),
  [DeleteRecords] BIT, [Recreate] BIT, [CreateIfMissing] BIT, PRIMARY KEY ([ID]));
INSERT INTO UpdateTable ([ID], [DatabaseName], [SourceTable], [TargetTable], [DeleteRecords], [Recreate], [CreateIfMissing]) VALUES
  (1, 'MirelBase', 'BoltCoatings', 'BoltCoatings', 0, 0, 0),          -- update, else insert
  (2, 'MirelSettings', 'DrawingScales', 'DrawingScales', 0, 1, 0),    -- re-create in the new layout
  (3, 'MirelSettings', 'KeyRelations', 'InfoTableRelations', 0, 0, 0), -- key information, carried first
  (4, 'MirelDetails', 'ObsoleteWeldSymbols', 'WeldSymbols', 1, 0, 0),  -- delete the records listed
  (5, 'MirelDetails', 'NewWeldSymbols*', 'WeldSymbols', 0, 0, 0),      -- every matching source table
  (6, 'MirelAddition', 'GradeNotes', 'Grades_*', 0, 0, 0),             -- every matching target table
  (7, 'MirelRules', 'RuleCategories', 'RuleCategories', 0, 0, 1),      -- create when missing, user's language
  (8, 'MirelProfiles2010', 'ProfileSeries', 'ProfileSeries', 0, 1, 0), -- every language's column kept
  (9, 'MirelKernelEnvironment', 'UpdateNotes', 'UpdateNotes', 0, 0, 0); -- the user's language's table

CREATE TABLE Info ([TableName] VARCHAR(64), [Value] LONGTEXT, [Property] VARCHAR(64));
INSERT INTO Info ([TableName], [Value], [Property]) VALUES
  ('RuleCategories', 'Name;Name_FR;Name_NL;Name_DE;-;Name_CS;Name_RU', 'LanguageDependent'),
  ('UpdateNotes', 'UpdateNotes;UpdateNotes;UpdateNotes;UpdateNotes;UpdateNotes;UpdateNotes;UpdateNotes_RU;UpdateNotes;UpdateNotes;UpdateNotes;UpdateNotes',
   'LanguageDependentTables');

CREATE TABLE BoltCoatings ([Code] VARCHAR(10) NOT NULL, [Name] VARCHAR(50), [Thickness] DOUBLE, [Approved] TIMESTAMP,
  PRIMARY KEY ([Code]));
INSERT INTO BoltCoatings ([Code], [Name], [Thickness], [Approved]) VALUES
  ('HDG', 'Hot-dip galvanised', 0.0854321987654321, '2010-05-17 09:45:00'),
  ('DAC', 'Zinc flake (Dacromet)', 0.008, '2010-05-17 09:45:00');

CREATE TABLE DrawingScales ([ID] INTEGER NOT NULL, [Scale] VARCHAR(10) NOT NULL, [Factor] DOUBLE, [Preferred] BIT,
  PRIMARY KEY ([ID]));
INSERT INTO DrawingScales ([ID], [Scale], [Factor], [Preferred]) VALUES
  (1, '1:10', 10, 0), (2, '1:20', 20, 1), (3, '1:25', 25, 0), (4, '1:50', 50, 0), (5, '2:1', 0.5, 0);
CREATE TABLE KeyRelations ([ID] INTEGER NOT NULL, [TableName] VARCHAR(64) NOT NULL, [ColumnName] VARCHAR(64) NOT NULL,
  [TypeProperty] VARCHAR(32) NOT NULL, PRIMARY KEY ([ID]));
INSERT INTO KeyRelations ([ID], [TableName], [ColumnName], [TypeProperty]) VALUES (1, 'DrawingScales', 'ID', 'PrimaryKey');

-- Listed by kind, then code: the launcher reads the target's key columns by name.
CREATE TABLE ObsoleteWeldSymbols ([Kind] VARCHAR(10) NOT NULL, [Code] VARCHAR(10) NOT NULL);
INSERT INTO ObsoleteWeldSymbols ([Kind], [Code]) VALUES ('Spot', 'S1'), ('Spot', 'S2');
CREATE TABLE NewWeldSymbolsFillet ([Code] VARCHAR(10) NOT NULL, [Kind] VARCHAR(10) NOT NULL, [Description] VARCHAR(100));
INSERT INTO NewWeldSymbolsFillet ([Code], [Kind], [Description]) VALUES
  ('a4', 'Fillet', 'Fillet weld, throat 4 mm, all round'), ('a5', 'Fillet', 'Fillet weld, throat 5 mm');
CREATE TABLE NewWeldSymbolsButt ([Code] VARCHAR(10) NOT NULL, [Kind] VARCHAR(10) NOT NULL, [Description] VARCHAR(100));
INSERT INTO NewWeldSymbolsButt ([Code], [Kind], [Description]) VALUES ('K', 'Butt', 'Double-bevel butt weld');

CREATE TABLE GradeNotes ([Grade] VARCHAR(20) NOT NULL, [Note] VARCHAR(100));
INSERT INTO GradeNotes ([Grade], [Note]) VALUES ('S355', 'Structural steel, weldable fine grain');

CREATE TABLE RuleCategories ([ID] INTEGER NOT NULL, [Name] VARCHAR(50), [Name_FR] VARCHAR(50), [Name_DE] VARCHAR(50),
  [Name_RU] VARCHAR(50));
INSERT INTO RuleCategories ([ID], [Name], [Name_FR], [Name_DE], [Name_RU]) VALUES
  (1, 'Base plates', 'Platines', 'Fußplatten', 'Опорные плиты'),
  (2, 'Splices', 'Éclissages', 'Stöße', NULL);

CREATE TABLE ProfileSeries ([ID] INTEGER NOT NULL, [Name] VARCHAR(50), [Name_RU] VARCHAR(50), [Standard] VARCHAR(20));
INSERT INTO ProfileSeries ([ID], [Name], [Name_RU], [Standard]) VALUES
  (1, 'IPE', 'Двутавр IPE', 'EN 10365'), (2, 'HEA', 'Двутавр HEA', 'EN 10365'), (3, 'UPE', 'Швеллер UPE', 'EN 10365');

CREATE TABLE UpdateNotes ([ID] INTEGER NOT NULL, [Note] VARCHAR(200));
INSERT INTO UpdateNotes ([ID], [Note]) VALUES (2, 'Service pack 2: new weld symbols and drawing scales');
CREATE TABLE UpdateNotes_RU ([ID] INTEGER NOT NULL, [Note] VARCHAR(200));
INSERT INTO UpdateNotes_RU ([ID], [Note]) VALUES (2, 'Пакет обновления 2: новые символы сварки и масштабы чертежей');
