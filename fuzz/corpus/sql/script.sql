set term ^ ;
create procedure P (A integer) returns (B integer) as begin B = A * 2; suspend; end^
set term ; ^
insert into T (ID, NAME) values (1, 'a;b');
update T set NAME = 'x' where ID = 1;
delete from T where ID in (select ID from T2);
