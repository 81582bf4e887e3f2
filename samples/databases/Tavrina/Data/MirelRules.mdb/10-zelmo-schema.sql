-- The rule database: rule texts (RulesNew), the rule index (Rules2nd) and the categories.
CREATE TABLE RulesSubtypes (
  Subtypename VARCHAR(50) COLLATE NOCASE,
  Description VARCHAR(255)
);
CREATE TABLE Rules2nd (
  JointID VARCHAR(32) COLLATE NOCASE,
  JointName VARCHAR(64),
  Subtypename VARCHAR(50) COLLATE NOCASE
);
CREATE TABLE RulesNew (
  Key INTEGER PRIMARY KEY AUTOINCREMENT,
  JointID VARCHAR(32) COLLATE NOCASE,
  JointName VARCHAR(255),
  Contents MEMO,
  Subtypename VARCHAR(50) COLLATE NOCASE,
  Version DOUBLE,
  P MEMO, Q MEMO, D MEMO, A MEMO, T MEMO, TPQ MEMO, TPG MEMO, TPS MEMO, NF MEMO, Convert MEMO,
  OwnerText VARCHAR(255),
  BitmapKey INTEGER
);
CREATE INDEX RulesNew_JointID ON RulesNew(JointID);
CREATE INDEX Rules2nd_JointID ON Rules2nd(JointID);
