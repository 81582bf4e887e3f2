-- A fix for service pack 2 (version 10.0, service pack 2, build 210); listed before service pack 2
-- by name, it is applied after it by version.
CREATE TABLE VlkVersion ([Attribute] VARCHAR(255) PRIMARY KEY NOT NULL, [Value] VARCHAR(255) NOT NULL);
INSERT INTO VlkVersion ([Attribute], [Value]) VALUES
  ('MajorNumber', '10'), ('MinorNumber', '0'), ('CommMajorVersion', '2010'), ('CommMinorVersion', '1'),
  ('CommSPNumber', '2'), ('BuildNumber', '210');
CREATE TABLE UpdateTable ([ID] INTEGER NOT NULL, [DatabaseName] VARCHAR(50), [SourceTable] VARCHAR(50), [TargetTable] VARCHAR(50),
  [DeleteRecords] BIT, [Recreate] BIT, [CreateIfMissing] BIT, PRIMARY KEY ([ID]));
INSERT INTO UpdateTable ([ID], [DatabaseName], [SourceTable], [TargetTable], [DeleteRecords], [Recreate], [CreateIfMissing])
VALUES (1, 'MirelBase', 'CoatingFixes', 'BoltCoatings', 0, 0, 0);
CREATE TABLE CoatingFixes ([Code] VARCHAR(10) NOT NULL, [Name] VARCHAR(50), [Thickness] DOUBLE, [Approved] TIMESTAMP);
INSERT INTO CoatingFixes ([Code], [Name], [Thickness], [Approved]) VALUES ('ZN', 'Zinc electroplated (Fe/Zn 12)', 0.012, '2010-06-01 16:20:30');
