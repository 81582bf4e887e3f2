-- The authors of rules: the key a user picks and the text rules carry as OwnerText.
CREATE TABLE Authors (
  CompanyName VARCHAR(50) COLLATE NOCASE,
  CompanyText VARCHAR(255)
);
INSERT INTO Authors (CompanyName, CompanyText) VALUES
  ('VALMORA', 'Valmora Engineering'),
  ('TAVRINA', 'Tavrina Steel Design'),
  ('GUEST', 'Guest author');
