/* Dimensions and weight of an object (a packing, a tare, a goods item): one row per object, found by the object's kind
   OBJ_TYPE_ID and its identity OBJ_ID; the object's own row keeps the ID of this row in a column of its own. Every
   measure may be left empty. IDs come from UNIT_CAPS_ID. */
CREATE TABLE UNIT_CAPS (
  ID           INTEGER NOT NULL,
  OBJ_TYPE_ID  INTEGER NOT NULL,
  OBJ_ID       INTEGER NOT NULL,
  LEN          NUMERIC(15,4),
  WIDTH        NUMERIC(15,4),
  HEIGHT       NUMERIC(15,4),
  SQUARE       NUMERIC(15,4),
  VOLUME       NUMERIC(15,4),
  WEIGHT       NUMERIC(15,4),
  CONSTRAINT PK_UNIT_CAPS PRIMARY KEY (ID)
);

CREATE INDEX UNIT_CAPS_OBJ ON UNIT_CAPS (OBJ_TYPE_ID, OBJ_ID);

CREATE GENERATOR UNIT_CAPS_ID;

GRANT SELECT, INSERT, UPDATE, DELETE ON UNIT_CAPS TO PUBLIC;
GRANT USAGE ON GENERATOR UNIT_CAPS_ID TO PUBLIC;
