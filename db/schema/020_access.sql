/* Access masks. A mask is a byte string: right n (n >= 1) is bit (n - 1) mod 8 of byte (n - 1) div 8; right 1 is
   administrator rights; bit 7 of every byte only keeps the byte from being zero and grants nothing. Masks are kept as
   ISO8859_1 text, which maps every byte to one character, so they cross a UTF8 connection unchanged: access columns
   use the domain ACC$MASK_T. */
CREATE DOMAIN ACC$MASK_T AS VARCHAR(256) CHARACTER SET ISO8859_1;

SET TERM ^ ;

/* ACC_OK(stored mask of a row or object, the user's mask): 1 when the user holds the right, else 0.
   The user holds it with administrator rights, or when both masks share a right. A missing or empty mask on either
   side grants nothing (only the administrator passes). */
CREATE FUNCTION ACC_OK (ACC ACC$MASK_T, MASK ACC$MASK_T)
RETURNS INTEGER
AS
DECLARE I INTEGER;
DECLARE N INTEGER;
BEGIN
  IF (MASK IS NULL OR CHAR_LENGTH(MASK) = 0) THEN
    RETURN 0;
  IF (BIN_AND(ASCII_VAL(SUBSTRING(MASK FROM 1 FOR 1)), 1) <> 0) THEN
    RETURN 1;
  IF (ACC IS NULL) THEN
    RETURN 0;
  N = MINVALUE(CHAR_LENGTH(ACC), CHAR_LENGTH(MASK));
  I = 1;
  WHILE (I <= N) DO
  BEGIN
    IF (BIN_AND(BIN_AND(ASCII_VAL(SUBSTRING(ACC FROM I FOR 1)), ASCII_VAL(SUBSTRING(MASK FROM I FOR 1))), 127) <> 0) THEN
      RETURN 1;
    I = I + 1;
  END
  RETURN 0;
END^

SET TERM ; ^
