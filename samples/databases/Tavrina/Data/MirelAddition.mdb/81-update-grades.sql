-- Steel grade notes per standard, one table per standard; the service pack 2 patch writes its
-- corrected notes into every "Grades_*" table.
CREATE TABLE Grades_EN10025 ([Grade] VARCHAR(20) NOT NULL, [Note] VARCHAR(100), PRIMARY KEY ([Grade]));
INSERT INTO Grades_EN10025 ([Grade], [Note]) VALUES ('S235', 'Structural steel'), ('S355', 'Structural steel');
CREATE TABLE Grades_EN10210 ([Grade] VARCHAR(20) NOT NULL, [Note] VARCHAR(100), PRIMARY KEY ([Grade]));
INSERT INTO Grades_EN10210 ([Grade], [Note]) VALUES ('S355', 'Hot-finished hollow sections');
INSERT INTO InfoTableRelations ([ID], [TableName], [ColumnName], [TypeProperty]) VALUES
  (1, 'Grades_EN10025', 'Grade', 'PrimaryKey'),
  (2, 'Grades_EN10210', 'Grade', 'PrimaryKey');
