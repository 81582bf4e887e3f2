-- The database's versions and its language and key information, read by the launcher's
-- database update at every start of the host product. Release 2010, service pack 1, build 100.
CREATE TABLE IF NOT EXISTS VlkVersion ([Attribute] VARCHAR(255) PRIMARY KEY NOT NULL, [Value] VARCHAR(255) NOT NULL);
INSERT INTO VlkVersion ([Attribute], [Value]) VALUES
  ('MajorNumber', '10'), ('MinorNumber', '0'), ('CommMajorVersion', '2010'), ('CommMinorVersion', '1'),
  ('CommSPNumber', '1'), ('BuildNumber', '100');
CREATE TABLE IF NOT EXISTS VlkProjectsVersion ([Attribute] VARCHAR(255) PRIMARY KEY NOT NULL, [Value] VARCHAR(255) NOT NULL);
INSERT INTO VlkProjectsVersion ([Attribute], [Value]) VALUES ('ProjectData', '2');
CREATE TABLE IF NOT EXISTS Info ([TableName] VARCHAR(64), [Value] LONGTEXT, [Property] VARCHAR(64));
CREATE TABLE IF NOT EXISTS InfoTableRelations ([ID] INTEGER PRIMARY KEY NOT NULL, [TableName] VARCHAR(64) NOT NULL,
  [ColumnName] VARCHAR(64) NOT NULL, [TypeProperty] VARCHAR(32) NOT NULL);
