-- Tarsel's own database: the model tables the add-on writes, the tables Tarsel keeps, and the
-- one settings row the add-on reads. Types: VARCHAR(n) text of at most n characters,
-- VARCHAR(255) text of the default length, SMALLINT/INTEGER/DOUBLE numbers, BIT yes/no.

-- One row per part of a mark's representative assembly, in the order of sortt.
CREATE TABLE "allm" (
  "sortt" SMALLINT, "sortt2" INTEGER, "mp" VARCHAR(5), "ismp" VARCHAR(5), "typ" VARCHAR(40),
  "qty" VARCHAR(4), "qty2" INTEGER, "qtyparts" INTEGER, "compprofqty" INTEGER,
  "PROFCLASS" VARCHAR(255), "PROFILE" VARCHAR(255), "zsprofclass" VARCHAR(50), "ZSPROFNAME" VARCHAR(50),
  "MATER" VARCHAR(30), "LENGTH" INTEGER, "WIDTH" INTEGER, "THICK" DOUBLE, "PERIM" INTEGER,
  "SEC_AREA" DOUBLE, "MASSA1M" DOUBLE, "BE_PL" VARCHAR(10), "HANDLER" VARCHAR(6),
  "MHANDLE" VARCHAR(50), "MPREFIX" VARCHAR(50), "mprefix_mpn" VARCHAR(50), "mprefix_spn" VARCHAR(255),
  "SPN" VARCHAR(7), "WEIGHT" DOUBLE, "weight_s" VARCHAR(15), "MWEIGHT" DOUBLE, "ESKIZ" VARCHAR(10),
  "mname" VARCHAR(30), "KMNAME" VARCHAR(30), "GRKONSTR" VARCHAR(5), "NOTE" VARCHAR(50),
  "LIST_NUMB" VARCHAR(5), "COVER" VARCHAR(15), "USILM" VARCHAR(255), "USILN" VARCHAR(255), "USILQ" VARCHAR(255));
CREATE INDEX "allm_sortt" ON "allm" ("sortt");

-- One row per model object.
CREATE TABLE "all_1" (
  "key" VARCHAR(255), "sph" VARCHAR(255), "mph" VARCHAR(255), "prefmpn" VARCHAR(255), "prefspn" VARCHAR(255),
  "mpn" VARCHAR(255), "spn" VARCHAR(255), "refrx" INTEGER, "refry" INTEGER, "refrz" INTEGER,
  "objtype" INTEGER, "wkat" VARCHAR(255), "wlen" INTEGER, "weldtypelow" INTEGER);
CREATE INDEX "all_1_key" ON "all_1" ("key");
CREATE INDEX "all_1_prefmpn" ON "all_1" ("prefmpn");

CREATE TABLE "info" ("spnbad" INTEGER, "mtypqty" INTEGER, "mqty" INTEGER);

CREATE TABLE "bolts" (
  "handler" VARCHAR(255), "paket" DOUBLE, "bb_xx" INTEGER, "bb_yy" INTEGER, "diam" INTEGER,
  "komplekt" VARCHAR(255), "length" INTEGER, "prochn" VARCHAR(255), "gost" VARCHAR(40), "note" VARCHAR(255));

CREATE TABLE "dwgmarks" ("name" VARCHAR(255));

CREATE TABLE "rect" ("xxx" INTEGER, "yyy" INTEGER);

CREATE TABLE "config" ("prt" VARCHAR(255), "plt" VARCHAR(255), "calclen_tmp" INTEGER);
INSERT INTO "config" ("prt", "plt", "calclen_tmp") VALUES ('1', '1', 3);

CREATE TABLE "categs" ("KEYY" VARCHAR(255), "CATEG" VARCHAR(100), "ROLE" VARCHAR(50));

CREATE TABLE "funcpref" ("key" INTEGER, "USE" BIT, "FUNC" VARCHAR(255), "PREFIX" VARCHAR(10), "PREFIXkm" VARCHAR(10));

CREATE TABLE "tsm_work" (
  "VID" VARCHAR(255), "MARKA" VARCHAR(255), "OBOZN" VARCHAR(255),
  "M1" DOUBLE, "M2" DOUBLE, "M3" DOUBLE, "M4" DOUBLE, "M5" DOUBLE, "M6" DOUBLE, "M7" DOUBLE,
  "M8" DOUBLE, "M9" DOUBLE, "M10" DOUBLE, "M11" DOUBLE, "M12" DOUBLE, "M13" DOUBLE, "M14" DOUBLE,
  "M15" DOUBLE, "M16" DOUBLE, "M17" DOUBLE, "M18" DOUBLE, "M19" DOUBLE, "M20" DOUBLE);

-- The profile catalogue: classes and profiles.
CREATE TABLE "matgost" (
  "KEY" VARCHAR(255), "FULL_NAME" VARCHAR(255), "TABLENAME" VARCHAR(255), "GOST_STEEL" VARCHAR(255),
  "MATER1" VARCHAR(255), "MATER2" VARCHAR(255), "MATER3" VARCHAR(255), "MATER4" VARCHAR(255), "MATER5" VARCHAR(255),
  "MATER6" VARCHAR(255), "MATER7" VARCHAR(255), "MATER8" VARCHAR(255), "MATER9" VARCHAR(255), "MATER10" VARCHAR(255),
  "INDEX" INTEGER, "pict" VARCHAR(255));

CREATE TABLE "main" (
  "key" INTEGER, "USE" BIT, "USEUSE" BIT, "STANDNAME" VARCHAR(255), "SECTNAME" VARCHAR(255),
  "SHORTNAME" VARCHAR(255), "KEYMATER" VARCHAR(255),
  "CURMATER1" BIT, "CURMATER2" BIT, "CURMATER3" BIT, "CURMATER4" BIT, "CURMATER5" BIT,
  "CURMATER6" BIT, "CURMATER7" BIT, "CURMATER8" BIT, "CURMATER9" BIT, "CURMATER0" BIT,
  "SEC_AREA" DOUBLE, "MASSA1M" DOUBLE, "PERIM" INTEGER);
CREATE INDEX "main_keymater" ON "main" ("KEYMATER");
