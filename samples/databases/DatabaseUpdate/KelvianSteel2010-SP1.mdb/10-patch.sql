-- Service pack 1 of release 2010 (version 10.0, service pack 1, build 100): the version the product
-- databases already have, so it is never applied. Were it applied, it would delete every bolt coating.
CREATE TABLE VlkVersion ([Attribute] VARCHAR(255) PRIMARY KEY NOT NULL, [Value] VARCHAR(255) NOT NULL);
INSERT INTO VlkVersion ([Attribute], [Value]) VALUES
  ('MajorNumber', '10'), ('MinorNumber', '0'), ('CommMajorVersion', '2010'), ('CommMinorVersion', '1'),
  ('CommSPNumber', '1'), ('BuildNumber', '100');
CREATE TABLE UpdateTable ([ID] INTEGER NOT NULL, [DatabaseName] VARCHAR(50), [SourceTable] VARCHAR(50), [TargetTable] VARCHAR(50),
  [DeleteRecords] BIT, [Recreate] BIT, [CreateIfMissing] BIT, PRIMARY KEY ([ID]));
INSERT INTO UpdateTable ([ID], [DatabaseName], [SourceTable], [TargetTable], [DeleteRecords], [Recreate], [CreateIfMissing])
VALUES (1, 'MirelBase', 'AllCoatings', 'BoltCoatings', 1, 0, 0);
CREATE TABLE AllCoatings ([Code] VARCHAR(10) NOT NULL);
INSERT INTO AllCoatings ([Code]) VALUES ('HDG'), ('ZN');
