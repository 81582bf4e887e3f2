-- The index of the joint pictures; the pictures of rows kept in the database live in the
-- group tables.
CREATE TABLE BitmapIndex (
  Key INTEGER PRIMARY KEY,
  BitmapId VARCHAR(50),
  TableOrFileName VARCHAR(64),
  InDB BIT,
  OwnerText VARCHAR(255)
);
CREATE TABLE Joints (
  Key INTEGER PRIMARY KEY,
  RunName VARCHAR(64),
  Picture BLOB
);
INSERT INTO Joints (Key, RunName, Picture) VALUES
  (1, 'End plate', NULL), (2, 'Fin plate', NULL), (3, 'Haunch', NULL),
  (4, 'Notched beam', NULL), (5, 'Base plate', NULL), (6, 'Gusset', NULL);
INSERT INTO BitmapIndex (Key, BitmapId, TableOrFileName, InDB, OwnerText) VALUES
  (1001, '1', 'Joints', 1, 'Valmora Engineering'),
  (1002, '2', 'Joints', 1, 'Valmora Engineering'),
  (1003, '3', 'Joints', 1, 'Valmora Engineering'),
  (1004, '4', 'Joints', 1, 'Valmora Engineering'),
  (1005, '5', 'Joints', 1, 'Valmora Engineering'),
  (1006, '6', 'Joints', 1, 'Valmora Engineering');
