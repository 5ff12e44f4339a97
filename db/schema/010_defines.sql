/* System definitions: settings read by dotted key (RET.*, RTL.*, rpt.*, sys.*). The type letter chooses the value
   column: B, I, N in VN; D in VD; E, S in VS; F in V_ID. */
CREATE TABLE SYS$DEFINES (
  CODE   VARCHAR(100) NOT NULL,
  VTYPE  CHAR(1) DEFAULT 'S' NOT NULL,
  VN     DOUBLE PRECISION,
  VS     VARCHAR(4000),
  VD     TIMESTAMP,
  V_ID   INTEGER,
  CONSTRAINT PK_SYS$DEFINES PRIMARY KEY (CODE),
  CONSTRAINT CHK_SYS$DEFINES_VTYPE CHECK (VTYPE IN ('B', 'I', 'N', 'D', 'E', 'S', 'F'))
);
