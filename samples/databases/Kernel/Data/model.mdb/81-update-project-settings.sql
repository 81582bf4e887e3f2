-- Settings of the current project; the project data patch 3 updates and adds settings.
CREATE TABLE ProjectSettings ([Name] VARCHAR(50) NOT NULL, [Value] VARCHAR(100), PRIMARY KEY ([Name]));
INSERT INTO ProjectSettings ([Name], [Value]) VALUES ('Units', 'mm'), ('Standard', 'EN');
INSERT INTO InfoTableRelations ([ID], [TableName], [ColumnName], [TypeProperty]) VALUES (1, 'ProjectSettings', 'Name', 'PrimaryKey');
