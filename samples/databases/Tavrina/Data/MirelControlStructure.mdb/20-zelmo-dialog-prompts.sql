-- Captions of the sample joints' dialogs (class "UPS"): the dialog titles, the pages and the
-- items that the captions of 10-zelmo-error-messages.sql do not have yet.
INSERT INTO ErrorMessages (ErrorClass, ErrorType, ErrorNumber, ErrorText, Note, Language) VALUES
  ('UPS', 'PRP', 107, 'Bolts', 'Page caption', 'EN'),
  ('UPS', 'PRP', 108, 'Haunch', 'Page caption', 'EN'),
  ('UPS', 'PRP', 109, 'Cleats', 'Page caption', 'EN'),
  ('UPS', 'PRP', 110, 'End plate, bolted', 'Dialog title', 'EN'),
  ('UPS', 'PRP', 111, 'Fin plate, bolted', 'Dialog title', 'EN'),
  ('UPS', 'PRP', 112, 'Haunched end plate', 'Dialog title', 'EN'),
  ('UPS', 'PRP', 113, 'Notched secondary beam', 'Dialog title', 'EN'),
  ('UPS', 'PRP', 114, 'Double angle cleat', 'Dialog title', 'EN'),
  ('UPS', 'PRP', 115, 'Base plate with four anchors', 'Dialog title', 'EN'),
  ('UPS', 'PRP', 116, 'Gusset plate for flat bar', 'Dialog title', 'EN'),
  ('UPS', 'PRP', 205, 'Material', 'Steel grade', 'EN'),
  ('UPS', 'PRP', 206, 'Stiffener thickness', 'mm', 'EN'),
  ('UPS', 'PRP', 207, 'Bolt diameter', 'mm', 'EN'),
  ('UPS', 'PRP', 208, 'Notch the beam', NULL, 'EN'),
  ('UPS', 'PRP', 209, 'Stiffener width', 'mm', 'EN'),
  ('UPS', 'PRP', 212, 'Haunch length', 'mm', 'EN'),
  ('UPS', 'PRP', 213, 'Haunch depth', 'mm', 'EN'),
  ('UPS', 'PRP', 214, 'Grout layer', 'mm', 'EN');
