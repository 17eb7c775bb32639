-- System configuration. CONFIGGERAL holds one row whose columns are the system
-- parameters, read by column name; the areas add their own columns in their
-- own scripts. RIRERERERO holds the named configurations (screens, label
-- models, per-user settings of each form), each an XML property tree.

CREATE TABLE CONFIGGERAL (
  PK_CONFIGGERAL INTEGER NOT NULL,
  MASCARAPRODUTO VARCHAR(60),
  CONSTRAINT PK_CONFIGGERAL PRIMARY KEY (PK_CONFIGGERAL)
);

CREATE TABLE RIRERERERO (
  PK_CONFIG VARCHAR(100) NOT NULL,
  CONFIG BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_RIRERERERO PRIMARY KEY (PK_CONFIG)
);

-- The one configuration row every installation starts with.
INSERT INTO CONFIGGERAL (PK_CONFIGGERAL) VALUES (1);
