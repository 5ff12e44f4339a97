/* Rights on whole object kinds: the mask a user's mask must satisfy (acc_ok) for an action on an object code. An
   object kind without a row for an action is open to every user with rights at all. */
CREATE TABLE ACCESSDATA (
  OBJ_CODE  VARCHAR(31) NOT NULL,
  ACT_CODE  VARCHAR(31) NOT NULL,
  ACC$MASK  ACC$MASK_T,
  CONSTRAINT PK_ACCESSDATA PRIMARY KEY (OBJ_CODE, ACT_CODE)
);

/* Rights on other users' data: a user whose mask does not satisfy ACC$MASK is kept from data of owners that hold
   every one of the collected bits ACC$BIT for the object, row (0 for the whole kind) and action. */
CREATE TABLE ACCESSOTHERS (
  OBJ_CODE  VARCHAR(31) NOT NULL,
  OBJ_ID    INTEGER DEFAULT 0 NOT NULL,
  ACT_CODE  VARCHAR(31) NOT NULL,
  ACC$MASK  ACC$MASK_T,
  ACC$BIT   INTEGER NOT NULL,
  CONSTRAINT PK_ACCESSOTHERS PRIMARY KEY (OBJ_CODE, OBJ_ID, ACT_CODE, ACC$BIT)
);

/* Every user's client reads the rights. */
GRANT SELECT ON ACCESSDATA TO PUBLIC;
GRANT SELECT ON ACCESSOTHERS TO PUBLIC;
GRANT EXECUTE ON FUNCTION ACC_OK TO PUBLIC;
