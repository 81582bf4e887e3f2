-- Project data version 3: due for every product database whose "ProjectData" is lower or missing.
CREATE TABLE VlkProjectsVersion ([Attribute] VARCHAR(255) PRIMARY KEY NOT NULL, [Value] VARCHAR(255) NOT NULL);
INSERT INTO VlkProjectsVersion ([Attribute], [Value]) VALUES ('ProjectData', '3');
CREATE TABLE UpdateTable ([ID] INTEGER NOT NULL, [DatabaseName] VARCHAR(50), [SourceTable] VARCHAR(50), [TargetTable] VARCHAR(50),
  [DeleteRecords] BIT, [Recreate] BIT, [CreateIfMissing] BIT, PRIMARY KEY ([ID]));
INSERT INTO UpdateTable ([ID], [DatabaseName], [SourceTable], [TargetTable], [DeleteRecords], [Recreate], [CreateIfMissing]) VALUES
  (1, 'MirelCurrentProject', 'ProjectSettings', 'ProjectSettings', 0, 0, 0),
  (2, 'MirelProject', 'ProjectPhases', 'ProjectPhases', 0, 0, 1);
CREATE TABLE ProjectSettings ([Name] VARCHAR(50) NOT NULL, [Value] VARCHAR(100));
INSERT INTO ProjectSettings ([Name], [Value]) VALUES ('Standard', 'EN 1993-1-8'), ('Tolerance', '0.5');
CREATE TABLE ProjectPhases ([ID] INTEGER NOT NULL, [Name] VARCHAR(50), [Started] TIMESTAMP);
INSERT INTO ProjectPhases ([ID], [Name], [Started]) VALUES (1, 'Design', NULL), (2, 'Fabrication', NULL);
