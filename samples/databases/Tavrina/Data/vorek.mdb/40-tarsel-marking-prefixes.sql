-- Auto-marking prefixes per role of the main part: КМД and КМ prefixes.
INSERT INTO "funcpref" ("key", "USE", "FUNC", "PREFIX", "PREFIXkm") VALUES (1, -1, 'Column', 'К', 'К');
INSERT INTO "funcpref" ("key", "USE", "FUNC", "PREFIX", "PREFIXkm") VALUES (2, -1, 'Beam', 'Б', 'Б');
INSERT INTO "funcpref" ("key", "USE", "FUNC", "PREFIX", "PREFIXkm") VALUES (3, -1, 'Rafter', 'Р', 'Б');
INSERT INTO "funcpref" ("key", "USE", "FUNC", "PREFIX", "PREFIXkm") VALUES (4, -1, 'Purlin', 'П', 'П');
INSERT INTO "funcpref" ("key", "USE", "FUNC", "PREFIX", "PREFIXkm") VALUES (5, -1, 'Bracing', 'С', 'С');
