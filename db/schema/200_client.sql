/* What the client program reads and runs at start-up. */

/* The administrator's own record. Its password keys stay empty: the first logon of the administrator into a new
   database gives him the default password (and the database its tag). */
INSERT INTO SYS$USERS (NAME) VALUES ('SYSDBA');

SET TERM ^ ;

/* Run by the client after each logon with the name of the user's own organisation; it makes the organisation's
   record once the counterparty tables exist. Until then it has nothing to do. */
CREATE PROCEDURE FACES_AUTOEXECPROC (NAME VARCHAR(250))
AS
BEGIN
  EXIT;
END^

SET TERM ; ^

GRANT EXECUTE ON PROCEDURE FACES_AUTOEXECPROC TO PUBLIC;
