/* Logical data locks: one row per locked object (ID and the kind CODE, upper case), taken by the user CREATED_BY.
   The primary key makes a second lock of the same object fail, which is how the client learns that another user
   holds it. CREATE_TIME is always set by the database. */
CREATE TABLE SYS$LOCKS (
  ID           INTEGER NOT NULL,
  CODE         VARCHAR(31) NOT NULL,
  CREATED_BY   VARCHAR(63) NOT NULL,
  CREATE_TIME  TIMESTAMP NOT NULL,
  CONSTRAINT PK_SYS$LOCKS PRIMARY KEY (ID, CODE)
);

SET TERM ^ ;

CREATE TRIGGER SYS$LOCKS_BI FOR SYS$LOCKS
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  NEW.CREATE_TIME = CURRENT_TIMESTAMP;
END^

SET TERM ; ^

/* Every user of the system takes and gives back locks. */
GRANT SELECT, INSERT, DELETE ON SYS$LOCKS TO PUBLIC;
