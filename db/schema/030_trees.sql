/* Tree tables: any table whose rows form a tree through the columns ID and PARENT_ID (Null or 0 in a root row), with
   the display name in NAME. The procedures take the table's name as text; they accept only a table that exists and
   quote it, and walk the tree with Brent's cycle detection, so a cyclic tree is reported and never walked for ever. */

CREATE EXCEPTION TREE_ERROR 'Ошибка древовидных данных';

SET TERM ^ ;

/* The quoted name of an existing table or view, for dynamic statements. */
CREATE OR ALTER PROCEDURE TREE$TABLE (TABLE_NAME VARCHAR(63))
RETURNS (REL_SQL VARCHAR(200))
AS
DECLARE VARIABLE REL VARCHAR(63);
BEGIN
  REL = NULL;
  SELECT TRIM(R.RDB$RELATION_NAME) FROM RDB$RELATIONS R
    WHERE R.RDB$RELATION_NAME = UPPER(TRIM(:TABLE_NAME))
    INTO :REL;
  IF (REL IS NULL) THEN
    SELECT TRIM(R.RDB$RELATION_NAME) FROM RDB$RELATIONS R
      WHERE R.RDB$RELATION_NAME = TRIM(:TABLE_NAME)
      INTO :REL;
  IF (REL IS NULL) THEN
    EXCEPTION TREE_ERROR 'Таблица "' || COALESCE(TABLE_NAME, '') || '" не найдена';
  REL_SQL = '"' || REPLACE(REL, '"', '""') || '"';
  SUSPEND;
END^

/* PATH: the NAMEs from the root down to the row ID, joined by SEPARATOR. MODE above 0 keeps only that many levels
   nearest the row; 0 or below, the whole path. ID Null or 0 gives an empty path; a row that does not exist gives no
   row. A cycle on the way up raises TREE_ERROR. */
CREATE OR ALTER PROCEDURE TREE_GET_PATH (
  TABLE_NAME VARCHAR(63),
  ID BIGINT,
  "MODE" INTEGER,
  SEPARATOR VARCHAR(20))
RETURNS (PATH VARCHAR(8000))
AS
DECLARE VARIABLE REL_SQL VARCHAR(200);
DECLARE VARIABLE STMT VARCHAR(400);
DECLARE VARIABLE CUR BIGINT;
DECLARE VARIABLE PARENT BIGINT;
DECLARE VARIABLE NODE_NAME VARCHAR(4000);
DECLARE VARIABLE FOUND SMALLINT;
DECLARE VARIABLE LEVELS INTEGER;
DECLARE VARIABLE TORTOISE BIGINT;
DECLARE VARIABLE POW INTEGER;
DECLARE VARIABLE LAM INTEGER;
BEGIN
  SELECT REL_SQL FROM TREE$TABLE(:TABLE_NAME) INTO :REL_SQL;
  STMT = 'select PARENT_ID, NAME from ' || REL_SQL || ' where ID = :ID';
  PATH = '';
  CUR = ID;
  TORTOISE = ID;
  POW = 1;
  LAM = 0;
  LEVELS = 0;
  WHILE (CUR IS NOT NULL AND CUR <> 0) DO
  BEGIN
    IF ("MODE" > 0 AND LEVELS >= "MODE") THEN
      LEAVE;
    FOUND = 0;
    FOR EXECUTE STATEMENT (STMT) (ID := CUR) INTO :PARENT, :NODE_NAME DO
      FOUND = 1;
    IF (FOUND = 0) THEN
    BEGIN
      IF (LEVELS = 0) THEN
        EXIT;
      LEAVE;
    END
    IF (LEVELS = 0) THEN
      PATH = COALESCE(NODE_NAME, '');
    ELSE
      PATH = COALESCE(NODE_NAME, '') || COALESCE(SEPARATOR, '') || PATH;
    LEVELS = LEVELS + 1;
    CUR = PARENT;
    IF (CUR = TORTOISE) THEN
      EXCEPTION TREE_ERROR 'Зацикливание древовидных данных в таблице "' || TABLE_NAME || '". ID = ' || CUR;
    LAM = LAM + 1;
    IF (LAM = POW) THEN
    BEGIN
      TORTOISE = CUR;
      POW = POW * 2;
      LAM = 0;
    END
  END
  SUSPEND;
END^

/* OK = 1 when making PARENT_ID the parent of ID closes no cycle: ID is not PARENT_ID nor one of its ancestors, and the
   ancestors of PARENT_ID do not already form a cycle. A missing parent row ends the walk. */
CREATE OR ALTER PROCEDURE TREE_CHECK_CYCLING (
  TABLE_NAME VARCHAR(63),
  ID BIGINT,
  PARENT_ID BIGINT)
RETURNS (OK INTEGER)
AS
DECLARE VARIABLE REL_SQL VARCHAR(200);
DECLARE VARIABLE STMT VARCHAR(400);
DECLARE VARIABLE CUR BIGINT;
DECLARE VARIABLE PARENT BIGINT;
DECLARE VARIABLE FOUND SMALLINT;
DECLARE VARIABLE TORTOISE BIGINT;
DECLARE VARIABLE POW INTEGER;
DECLARE VARIABLE LAM INTEGER;
BEGIN
  SELECT REL_SQL FROM TREE$TABLE(:TABLE_NAME) INTO :REL_SQL;
  STMT = 'select PARENT_ID from ' || REL_SQL || ' where ID = :ID';
  OK = 1;
  CUR = PARENT_ID;
  TORTOISE = PARENT_ID;
  POW = 1;
  LAM = 0;
  WHILE (CUR IS NOT NULL AND CUR <> 0) DO
  BEGIN
    IF (CUR = ID) THEN
    BEGIN
      OK = 0;
      LEAVE;
    END
    FOUND = 0;
    FOR EXECUTE STATEMENT (STMT) (ID := CUR) INTO :PARENT DO
      FOUND = 1;
    IF (FOUND = 0) THEN
      LEAVE;
    CUR = PARENT;
    IF (CUR = TORTOISE) THEN
    BEGIN
      OK = 0;
      LEAVE;
    END
    LAM = LAM + 1;
    IF (LAM = POW) THEN
    BEGIN
      TORTOISE = CUR;
      POW = POW * 2;
      LAM = 0;
    END
  END
  SUSPEND;
END^

SET TERM ; ^
