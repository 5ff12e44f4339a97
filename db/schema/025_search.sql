/* SRCHSTR: the unified form of a text for searching, the same as the client's TfxSQLFmt::SrchUnifiedStr: the
   characters space ( ) + , - . / : ; \ removed, lower case, and the Cyrillic letters that look like Latin ones
   replaced by those (а в с е н к м о р т х у -> a b c e h k m o p t x y). The SQL builder compares
   srchstr(column) with a unified search value. */
SET TERM ^ ;

CREATE FUNCTION SRCHSTR (S VARCHAR(4000))
RETURNS VARCHAR(4000)
AS
DECLARE R VARCHAR(4000);
BEGIN
  IF (S IS NULL) THEN
    RETURN NULL;
  R = LOWER(S);
  R = REPLACE(R, ' ', '');
  R = REPLACE(R, '(', '');
  R = REPLACE(R, ')', '');
  R = REPLACE(R, '+', '');
  R = REPLACE(R, ',', '');
  R = REPLACE(R, '-', '');
  R = REPLACE(R, '.', '');
  R = REPLACE(R, '/', '');
  R = REPLACE(R, ':', '');
  R = REPLACE(R, ';', '');
  R = REPLACE(R, '\', '');
  R = REPLACE(R, 'а', 'a');
  R = REPLACE(R, 'в', 'b');
  R = REPLACE(R, 'с', 'c');
  R = REPLACE(R, 'е', 'e');
  R = REPLACE(R, 'н', 'h');
  R = REPLACE(R, 'к', 'k');
  R = REPLACE(R, 'м', 'm');
  R = REPLACE(R, 'о', 'o');
  R = REPLACE(R, 'р', 'p');
  R = REPLACE(R, 'т', 't');
  R = REPLACE(R, 'х', 'x');
  R = REPLACE(R, 'у', 'y');
  RETURN R;
END^

SET TERM ; ^
