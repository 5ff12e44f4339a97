select g.ID [@attr ID=goods.id], g.NAME [@attr caption='Наименование' width=30], 'it''s' QUOTED, "Mixed Case" from GOODS g where g.CODE = %CODE union all select 0, '', '', '' from rdb$database
