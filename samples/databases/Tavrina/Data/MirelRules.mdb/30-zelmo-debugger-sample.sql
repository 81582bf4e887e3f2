-- A joint that the debugger runs from start to end: the fin plate reads its bolt size from a
-- table of the rule database, keeps it in a variable, asks for the bolt rows and compares the
-- hole with a limit. Its sub rules create bolts, holes, welds and a notch and work on the
-- coordinate systems. The rules keep the sub-rule calls they had.
CREATE TABLE JointBoltSizes (
  Key VARCHAR(10) PRIMARY KEY,
  Section VARCHAR(20),
  Diameter DOUBLE,
  HoleDiameter DOUBLE,
  Pitch SMALLINT
);
INSERT INTO JointBoltSizes (Key, Section, Diameter, HoleDiameter, Pitch) VALUES
  ('M16', 'Fin plates', 16, 18, 50),
  ('M20', 'Fin plates', 20, 22, 70),
  ('M24', 'End plates', 24, 26, 80);

UPDATE RulesNew SET P =
  'sJointBoltSizes fATSETTABLE sM20 fATSETKEY i3 fATGETITEM sHoleDiameter fAISETVAR '
  || 'sSUB_BoltGroup fMRVSUB1 sSUB_Welds fMRVSUB1 '
  || 'sHoleDiameter fAIGETVAR d20. fAGISGREATER fCT_IF sSUB_Notch fMRVSUB1 fCT_ELSE i0 fAIREMOVE fCT_ENDIF '
  || 'rBreak fAIGETNCREATED fCT_IF i0 fAIGETCREATED fCT_ENDIF'
WHERE JointID = 'BC_FinPlate';
UPDATE RulesNew SET P = 'fAQBOLTROWS fCT_IF sSUB_BoltRow fMRVSUB1 fCT_ELSE d70. fAIREMOVE sSUB_BoltRow fMRVSUB1 fCT_ENDIF'
WHERE JointID = 'SUB_BoltGroup';
UPDATE RulesNew SET P = 'd20. fMRVBOLT d20. fMRVBOLT sSUB_Hole fMRVSUB1' WHERE JointID = 'SUB_BoltRow';
UPDATE RulesNew SET P = 'd22. fMRVHOLE' WHERE JointID = 'SUB_Hole';
UPDATE RulesNew SET P = 'd6. fMRVWELD fACDOUBLE fACSWITCH fACREMOVE' WHERE JointID = 'SUB_Welds';
UPDATE RulesNew SET P = 'd30. d50. fMRVNOTCH' WHERE JointID = 'SUB_Notch';
