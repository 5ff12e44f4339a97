/* Goods, counterparty and stock services: settings of goods lists, groups, lists, suppliers, properties,
   counterparty balances and stock quantities. */

/* Column counts of goods lists. */
INSERT INTO SYS$DEFINES (CODE, VTYPE, VN) VALUES ('{968F0530-BA8F-489B-966A-9A8B5AFC8613}', 'I', 5);
INSERT INTO SYS$DEFINES (CODE, VTYPE, VN) VALUES ('GDREF$EXTRAPRCCOL_CNT', 'I', 0);
INSERT INTO SYS$DEFINES (CODE, VTYPE, VN) VALUES ('GDREF$EXTRASTOCKCOL_CNT', 'I', -1);
