-- Construction categories of the sample: the roles of the host's ModelRole table grouped into
-- the mass columns of the technical specification of metal. The first row is the one every
-- rebuild of the table writes first; detail roles (plates, stiffeners) are left out, so their
-- parts count under the category of their main part.
INSERT INTO "categs" ("KEYY", "CATEG", "ROLE") VALUES ('-', '', '');
INSERT INTO "categs" ("KEYY", "CATEG", "ROLE") VALUES ('Column', 'Колонны', 'Колонна');
INSERT INTO "categs" ("KEYY", "CATEG", "ROLE") VALUES ('Beam', 'Балки', 'Балка');
INSERT INTO "categs" ("KEYY", "CATEG", "ROLE") VALUES ('Rafter', 'Балки', 'Ригель');
INSERT INTO "categs" ("KEYY", "CATEG", "ROLE") VALUES ('Purlin', 'Балки', 'Прогон');
INSERT INTO "categs" ("KEYY", "CATEG", "ROLE") VALUES ('CraneBeam', 'Балки', 'Подкрановая балка');
INSERT INTO "categs" ("KEYY", "CATEG", "ROLE") VALUES ('Bracing', 'Связи', 'Связь');
INSERT INTO "categs" ("KEYY", "CATEG", "ROLE") VALUES ('Strut', 'Связи', 'Распорка');
INSERT INTO "categs" ("KEYY", "CATEG", "ROLE") VALUES ('TrussChord', 'Фермы', 'Пояс фермы');
INSERT INTO "categs" ("KEYY", "CATEG", "ROLE") VALUES ('TrussWeb', 'Фермы', 'Решетка фермы');
INSERT INTO "categs" ("KEYY", "CATEG", "ROLE") VALUES ('Post', 'Фахверк', 'Стойка фахверка');
INSERT INTO "categs" ("KEYY", "CATEG", "ROLE") VALUES ('Girt', 'Фахверк', 'Ригель фахверка');
INSERT INTO "categs" ("KEYY", "CATEG", "ROLE") VALUES ('Stair', 'Лестницы и площадки', 'Лестница');
INSERT INTO "categs" ("KEYY", "CATEG", "ROLE") VALUES ('Grating', 'Лестницы и площадки', 'Настил');
