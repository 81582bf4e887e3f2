-- Two profile classes a user of the host product defined: a welded box column series and a
-- cold-formed channel series (with one placeholder row the host marks "zzzz").
INSERT INTO "ProfileMasterTable" ("TypeName", "TypeNameText", "TableName", "TableColumns", "RunName", "SubTypeName", "OrderBy", "OwnerText", "System") VALUES ('UsrBox', 'UsrBox-01', 'USR_BOX_01', 'SectionName;StandardName;A (Area);G (weight per meter)', 'Коробки сварные (пользователь)', 'Q', 'h', 'User', 0);
INSERT INTO "ProfileMasterTable" ("TypeName", "TypeNameText", "TableName", "TableColumns", "RunName", "SubTypeName", "OrderBy", "OwnerText", "System") VALUES ('UsrChannel', 'UsrCh-02', 'USR_CH_02', 'SectionName;StandardName;A (Area);G (weight per meter)', 'Швеллеры гнутые (пользователь)', 'U', 'h', 'User', 0);
CREATE TABLE "USR_BOX_01" ("SectionName" VARCHAR(50), "StandardName" VARCHAR(50), "A (Area)" DOUBLE, "G (weight per meter)" DOUBLE);
INSERT INTO "USR_BOX_01" VALUES ('Кс300x8', 'СТО 01', 9344, 73.4);
INSERT INTO "USR_BOX_01" VALUES ('Кс200x6', 'СТО 01', 4656, 36.6);
INSERT INTO "USR_BOX_01" VALUES ('Кс400x10', 'СТО 01', 15600, 122.5);
CREATE TABLE "USR_CH_02" ("SectionName" VARCHAR(50), "StandardName" VARCHAR(50), "A (Area)" DOUBLE, "G (weight per meter)" DOUBLE);
INSERT INTO "USR_CH_02" VALUES ('Гн160x60x4', 'СТО 02', 1150, 9.0);
INSERT INTO "USR_CH_02" VALUES ('zzzz', '', 0, 0);
