select d.ID, d.NAME as "Имя", sum(l.QUANT * l.PRICE) TOTAL /* a comment */
from DOCS d
  left join DOC_LINES l on l.DOC_ID = d.ID
  inner join (select ID from GOODS where CODE like 'A%') g on g.ID = l.GOODS_ID
where d.DATE_DOC between :FROM and :TILL and acc_ok(d.ACC$BROWSE, %ACC$MASK) > 0 -- rights
group by d.ID, d.NAME
having count(*) > 1
order by 2 desc
