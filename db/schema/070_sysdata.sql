/* The database's description of itself. SYS$DATABASE: one row, made here (structure version: from 500 on
   major * 1000 + minor, below major * 100 + minor; dates of the last backup, defragmentation and news fetch).
   SYS$INFO: one row, made by the client on its first connection (application key, tag, creation stamp, place). */
CREATE TABLE SYS$DATABASE (
  VERSION     INTEGER DEFAULT 0 NOT NULL,
  DT_BACKUP   TIMESTAMP,
  DT_DEFRAG   TIMESTAMP,
  DT_SYSNEWS  DATE
);
INSERT INTO SYS$DATABASE (VERSION) VALUES (1);

CREATE TABLE SYS$INFO (
  NAME      VARCHAR(63),
  TAG       INTEGER DEFAULT 0 NOT NULL,
  IP        INTEGER DEFAULT 0 NOT NULL,
  PLACE_ID  INTEGER DEFAULT 0 NOT NULL
);

/* The version of the server's function set (major * 100 + minor), which the client reads as an expression. */
SET TERM ^ ;
CREATE FUNCTION UDF_VER RETURNS INTEGER
AS
BEGIN
  RETURN 202;
END^
SET TERM ; ^

/* Names of the units of each currency for amounts in words. */
CREATE TABLE CURRENCYREFERENCE (
  TXTCODE      VARCHAR(10) NOT NULL,
  SYMBINTNAME  VARCHAR(100),
  SYMBFRCNAME  VARCHAR(100),
  CONSTRAINT PK_CURRENCYREFERENCE PRIMARY KEY (TXTCODE)
);

/* Data handlers that the client runs periodically: the default row of a code, and per user rows that replace it.
   FLAGS: 2 = only on the chosen weekdays within START_TM..STOP; (FLAGS shr 2) and 127 = weekdays, bit 0 Monday. */
CREATE TABLE SYS$APPHOOKS (
  CODE      VARCHAR(100) NOT NULL,
  DELAY     INTEGER DEFAULT 60000 NOT NULL,
  START_TM  TIME,
  STOP      TIME,
  FLAGS     INTEGER DEFAULT 0 NOT NULL,
  ACTIVED   SMALLINT DEFAULT 1 NOT NULL,
  CONSTRAINT PK_SYS$APPHOOKS PRIMARY KEY (CODE),
  CONSTRAINT CHK_SYS$APPHOOKS_DELAY CHECK (DELAY > 0)
);
CREATE TABLE SYS$APPHOOKS_USERS (
  CODE       VARCHAR(100) NOT NULL,
  USER_NAME  VARCHAR(63) NOT NULL,
  DELAY      INTEGER DEFAULT 60000 NOT NULL,
  START_TM   TIME,
  STOP       TIME,
  FLAGS      INTEGER DEFAULT 0 NOT NULL,
  ACTIVED    SMALLINT DEFAULT 1 NOT NULL,
  CONSTRAINT PK_SYS$APPHOOKS_USERS PRIMARY KEY (CODE, USER_NAME),
  CONSTRAINT FK_SYS$APPHOOKS_USERS FOREIGN KEY (CODE) REFERENCES SYS$APPHOOKS (CODE) ON DELETE CASCADE,
  CONSTRAINT CHK_SYS$APPHOOKS_USERS_DELAY CHECK (DELAY > 0)
);

/* News items taken from the news feed, by the feed's id; each user's last read id is SYS$USERS.SYSNEW_ID. */
CREATE TABLE SYS$NEWS (
  ID       INTEGER NOT NULL,
  MESSAGE  BLOB SUB_TYPE TEXT,
  URL      VARCHAR(1000),
  CONSTRAINT PK_SYS$NEWS PRIMARY KEY (ID)
);

/* Application texts: the reminders' set-up and the library of scripts, XML documents (either may be empty). */
CREATE TABLE SYS$APPDATA (
  REMINDER_DATA  BLOB SUB_TYPE TEXT,
  SCRIPT_DATA    BLOB SUB_TYPE TEXT
);
INSERT INTO SYS$APPDATA (REMINDER_DATA, SCRIPT_DATA) VALUES (NULL, NULL);
