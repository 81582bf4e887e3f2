-- Release notes shown by the host; the service pack 2 patch adds its notes in the user's language.
CREATE TABLE UpdateNotes ([ID] INTEGER NOT NULL, [Note] VARCHAR(200), PRIMARY KEY ([ID]));
INSERT INTO UpdateNotes ([ID], [Note]) VALUES (1, 'Service pack 1');
INSERT INTO InfoTableRelations ([ID], [TableName], [ColumnName], [TypeProperty]) VALUES (1, 'UpdateNotes', 'ID', 'PrimaryKey');
