-- Drawing scales in the layout of service pack 1; the service pack 2 patch re-creates the table
-- in its new layout (with an ID and a preferred flag) and brings its key information along.
CREATE TABLE DrawingScales ([Scale] VARCHAR(10) NOT NULL, [Factor] INTEGER);
INSERT INTO DrawingScales ([Scale], [Factor]) VALUES ('1:10', 10), ('1:20', 20), ('1:50', 50);
