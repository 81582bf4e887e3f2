-- Model roles the sample rules name in their T parts, added when the role list lacks them.
INSERT INTO ModelRole (Key, RunName) SELECT 'Beam', 'Beam' WHERE NOT EXISTS (SELECT 1 FROM ModelRole WHERE Key = 'Beam');
INSERT INTO ModelRole (Key, RunName) SELECT 'Column', 'Column' WHERE NOT EXISTS (SELECT 1 FROM ModelRole WHERE Key = 'Column');
INSERT INTO ModelRole (Key, RunName) SELECT 'Bracing', 'Bracing' WHERE NOT EXISTS (SELECT 1 FROM ModelRole WHERE Key = 'Bracing');
