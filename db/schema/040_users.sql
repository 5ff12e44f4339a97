/* The database's own record of each user: one row per user, NAME in upper case. The password is kept only as three
   keys (KEY1, KEY2 scrambled from its first eight characters, KEY3 a checksum tying them to the database's tag);
   PWD$MUST_CHANGE marks a temporary password (0/1). ACC$MASK is the user's access mask; SYSNEW_ID the last news item
   the user has read; PERSON_ID the user's personal card. */
CREATE TABLE SYS$USERS (
  NAME             VARCHAR(63) NOT NULL,
  PROFILE          VARCHAR(63),
  ACC$MASK         ACC$MASK_T,
  KEY1             INTEGER DEFAULT 0 NOT NULL,
  KEY2             INTEGER DEFAULT 0 NOT NULL,
  KEY3             INTEGER DEFAULT 0 NOT NULL,
  PWD$DATE         DATE,
  PWD$MUST_CHANGE  SMALLINT DEFAULT 0 NOT NULL,
  SYSNEW_ID        INTEGER,
  PERSON_ID        INTEGER,
  CONSTRAINT PK_SYS$USERS PRIMARY KEY (NAME),
  CONSTRAINT CHK_SYS$USERS_NAME CHECK (NAME = UPPER(NAME)),
  CONSTRAINT CHK_SYS$USERS_MUST_CHANGE CHECK (PWD$MUST_CHANGE IN (0, 1))
);
