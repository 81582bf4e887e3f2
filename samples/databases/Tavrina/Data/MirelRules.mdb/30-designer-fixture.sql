-- A rule whose dialog page has an item of every kind the designer draws, a hidden item, a page
-- without caption and a value block with a comment, an SQL value and a text with a blank. Its
-- part Q is unlike every joint's, so it has a category of its own.
INSERT INTO RulesSubtypes (Subtypename, Description) VALUES ('Dialogs', 'Dialog pages of every item kind');

INSERT INTO Rules2nd (JointID, JointName, Subtypename) VALUES
  ('BC_AllItems', 'DIALOG WITH EVERY ITEM KIND', 'Dialogs');

INSERT INTO RulesNew (JointID, JointName, Contents, Subtypename, Version, P, Q, D, A, T, TPQ, TPG, TPS, NF, Convert, OwnerText, BitmapKey) VALUES
('BC_AllItems', 'Dialog with every item kind', 'Shows one item of each kind on three pages.', 'Dialogs', 1,
 'i1 fAIGETNCREATED',
 'i1 sS235 d12.5 i8 sBeam i1 sqlselect_Key_from_Material s"two words" i0 i3 rEnd_of_values',
 'i101 i102 i103 i-1',
 'i201 i1 i0 i0 i0 i0 i1 sNone i202 i1 i0 i0 i50 i0 i2 sMirelBase.Material i203 i1 i10 i100 i50 i30 i3 sNone i204 i1 i0 i0 i0 i0 i4 sNone i210 i2 i0 i0 i0 i0 i5 sModelRole i211 i2 i0 i0 i50 i20 i7 sNone i220 i2 i0 i0 i0 i0 i8 sNone i221 i3 i0 i0 i0 i0 i9 sNone i0 i3 i200 i10 i0 i0 i-1 s1001 i222 i-1 i0 i0 i0 i0 i4 sNone',
 'sBeam i1 sColumn i2',
 NULL, NULL, NULL, NULL, NULL,
 'Valmora Engineering', 0);
