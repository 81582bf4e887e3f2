-- Profile series with their names in every language; the service pack 2 patch re-creates the
-- table, keeping every language's column (the profile database holds them all).
CREATE TABLE ProfileSeries ([ID] INTEGER NOT NULL, [Name] VARCHAR(50), [Name_RU] VARCHAR(50), PRIMARY KEY ([ID]));
INSERT INTO ProfileSeries ([ID], [Name], [Name_RU]) VALUES (1, 'IPE', 'Двутавр IPE'), (2, 'HEA', 'Двутавр HEA');
INSERT INTO InfoTableRelations ([ID], [TableName], [ColumnName], [TypeProperty]) VALUES (1, 'ProfileSeries', 'ID', 'PrimaryKey');
