select /*PRG #6932*/ * from(
select codigo_empresa,
       '('||to_char(codigo_empresa,'09')||') '||razao_social razao_social
from draxo_fis.empresa
where draxo.permissao_empresa(empresa.codigo_empresa) = 1
union all
select 0, '<Todas>' from dual
)order by razao_social
 