select :COD, :cod, ':not_a_param', "Quoted "" :Ident", x::y, a:b, $1 -- :comment
/* :block */ :_Under$1 from T where NOME = 'it''s :x' and Y = ?