-- Key information for the project phases that the project data patch 3 adds to this database.
INSERT INTO InfoTableRelations ([ID], [TableName], [ColumnName], [TypeProperty]) VALUES (1, 'ProjectPhases', 'ID', 'PrimaryKey');
