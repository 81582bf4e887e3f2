-- Texts of the host's control structure: Zelmo's own messages and captions (class "Zelmo",
-- rows here override the built-in texts), the prompts of p tokens (class "GUI") and the
-- captions of dialog pages and items (class "UPS").
CREATE TABLE ErrorMessages (
  ErrorClass VARCHAR(10) COLLATE NOCASE,
  ErrorType VARCHAR(3) COLLATE NOCASE,
  ErrorNumber INTEGER,
  ErrorText VARCHAR(255),
  Note VARCHAR(255),
  Language VARCHAR(10)
);
CREATE UNIQUE INDEX ErrorMessages_Key ON ErrorMessages(ErrorClass, ErrorType, ErrorNumber);

INSERT INTO ErrorMessages (ErrorClass, ErrorType, ErrorNumber, ErrorText, Note, Language) VALUES
  ('Zelmo', 'CAP', 1, 'Zelmo', 'Main window title', 'EN'),
  ('Zelmo', 'CAP', 233, 'Loading Rules', 'Start-up step', 'EN'),
  ('Zelmo', 'MSG', 128, 'Loading Trees from DB', 'Status bar during the tree fill', 'EN'),
  ('GUI', 'PRP', 1001, 'End plate thickness', 'mm', 'EN'),
  ('GUI', 'PRP', 1002, 'End plate height', 'mm', 'EN'),
  ('GUI', 'PRP', 1003, 'Number of bolt rows', NULL, 'EN'),
  ('GUI', 'PRP', 1004, 'Column web stiffeners', '0 = none, 1 = a pair', 'EN'),
  ('GUI', 'PRP', 1010, 'Notch depth', 'mm', 'EN'),
  ('GUI', 'PRP', 1011, 'Notch length', 'mm', 'EN'),
  ('GUI', 'PRP', 1020, 'Base plate thickness', 'mm', 'EN'),
  ('GUI', 'PRP', 1021, 'Base plate width', 'mm', 'EN'),
  ('GUI', 'PRP', 1022, 'Base plate length', 'mm', 'EN'),
  ('GUI', 'PRP', 1023, 'Anchor bolt', NULL, 'EN'),
  ('GUI', 'PRP', 1030, 'Gusset thickness', 'mm', 'EN'),
  ('GUI', 'PRP', 1031, 'Bolts in the brace', NULL, 'EN'),
  ('UPS', 'PRP', 101, 'Plate', 'Page caption', 'EN'),
  ('UPS', 'PRP', 102, 'Stiffeners', 'Page caption', 'EN'),
  ('UPS', 'PRP', 103, 'Notch', 'Page caption', 'EN'),
  ('UPS', 'PRP', 104, 'Base plate', 'Page caption', 'EN'),
  ('UPS', 'PRP', 105, 'Anchors', 'Page caption', 'EN'),
  ('UPS', 'PRP', 106, 'Gusset', 'Page caption', 'EN'),
  ('UPS', 'PRP', 201, 'Thickness', NULL, 'EN'),
  ('UPS', 'PRP', 202, 'Height', NULL, 'EN'),
  ('UPS', 'PRP', 203, 'Bolt rows', NULL, 'EN'),
  ('UPS', 'PRP', 204, 'Stiffeners', NULL, 'EN'),
  ('UPS', 'PRP', 210, 'Depth', NULL, 'EN'),
  ('UPS', 'PRP', 211, 'Length', NULL, 'EN'),
  ('UPS', 'PRP', 220, 'Thickness', NULL, 'EN'),
  ('UPS', 'PRP', 221, 'Width', NULL, 'EN'),
  ('UPS', 'PRP', 222, 'Length', NULL, 'EN'),
  ('UPS', 'PRP', 223, 'Anchor', NULL, 'EN'),
  ('UPS', 'PRP', 230, 'Thickness', NULL, 'EN'),
  ('UPS', 'PRP', 231, 'Bolts', NULL, 'EN');
