-- Key information for the rule categories that the service pack 2 patch adds to this database.
INSERT INTO InfoTableRelations ([ID], [TableName], [ColumnName], [TypeProperty]) VALUES (1, 'RuleCategories', 'ID', 'PrimaryKey');
