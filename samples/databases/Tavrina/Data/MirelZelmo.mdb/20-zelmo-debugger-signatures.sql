-- What the debugger needs of the function library to run the sample rules: the table
-- functions, the creating and modifying functions the sub rules call, and the frame functions
-- acting on the coordinate-system stack.
INSERT INTO Function (Name, Description, OutStack, InStack) VALUES
  ('ATSETTABLE', 'Makes a table current', '', 'String: table name'),
  ('ATGETTABLE', 'The name of the current table', 'String', ''),
  ('ATSETKEY', 'Makes a row of the current table current by its key', '', 'String or Integer: key'),
  ('ATGETITEM', 'Reads an item of the current row', 'the item', 'Integer: column number'),
  ('ATSETITEM', 'Writes an item of the current row', '', 'Integer: column number, the item'),
  ('ATAPPNEWLINE', 'Appends a row to the current table', 'its key', ''),
  ('MRVAPPNEWLINE', 'Appends a row to the current table', 'its key', ''),
  ('ATFIRSTKEYINTP', 'The first key of a table in a section', 'the key', 'String: table, String: section'),
  ('AQBOLTROWS', 'The number of bolt rows the joint needs', 'Integer', ''),
  ('MRVBOLT', 'Creates a bolt', 'ZS Object c7', 'Double: diameter'),
  ('MRVHOLE', 'Drills a hole for the bolt', 'ZS Object', 'Double: diameter'),
  ('MRVWELD', 'Creates a fillet weld', 'ZS Object', 'Double: throat'),
  ('MRVNOTCH', 'Cuts a notch in the beam flange', 'ZS Object', 'Double: depth, Double: length');

-- The frame functions take their frame from the coordinate-system stack.
DELETE FROM Coordinate_System WHERE F IN ('ACBEAM2XY', 'ACDOUBLE', 'ACREMOVE', 'ACSWITCH');
INSERT INTO Coordinate_System (F, I1, IS1, E) VALUES
  ('ACBEAM2XY', NULL, NULL, 'Wrong type in stack !'),
  ('ACDOUBLE', 'Origin', 'c', 'Nothing in stack !'),
  ('ACREMOVE', 'Origin', 'c', 'Nothing in stack !'),
  ('ACSWITCH', 'Origin', 'c', 'Two coordinate systems are needed !');

INSERT INTO Tables (F, E) VALUES
  ('ATSETTABLE', 'Wrong type in stack !'), ('ATGETTABLE', 'Actual table is not set !'),
  ('ATSETKEY', 'Wrong type in stack !'), ('ATGETITEM', 'Wrong type in stack !'),
  ('ATSETITEM', 'Wrong type in stack !'), ('ATAPPNEWLINE', 'Actual table is not set !'),
  ('MRVAPPNEWLINE', 'Actual table is not set !'), ('ATFIRSTKEYINTP', 'Actual table is not set !');

INSERT INTO Query_Get (F, OT1, OV1, OS1, E) VALUES
  ('AQBOLTROWS', 'Integer', 'Number of bolt rows', 's', 'Nothing in stack !');

INSERT INTO Creation (F, I1, IS1, OT1, OV1, OS1, E) VALUES
  ('MRVBOLT', 'Double', 's', 'ZS Object c7', 'Bolt d=ATR1', 'r', 'A bolt needs its diameter !'),
  ('MRVWELD', 'Double', 's', 'ZS Object', 'Fillet weld a=ATR1', 'r', 'A weld needs its throat !');

INSERT INTO Modification (F, I1, IS1, I2, IS2, OT1, OV1, OS1, E) VALUES
  ('MRVHOLE', 'Double', 's', NULL, NULL, 'ZS Object', 'Hole d=ATR1', 'r', 'A hole needs its diameter !'),
  ('MRVNOTCH', 'Double', 's', 'Double', 's', 'ZS Object', 'Notch ATR2 deep, ATR1 long', 'r', 'A notch needs depth and length !');

-- The table functions whose table name the string before them gives: an export carries the
-- tables the rules read through them.
INSERT INTO TablesWithTables (F) VALUES ('ATSETTABLE'), ('ATFIRSTKEYINTP');
