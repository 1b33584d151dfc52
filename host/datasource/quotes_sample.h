#pragma once
// The quotes of the sample: two quotes, each with its items kept whole in
// one blob column, as a nested record, and the colours of the grades.
//
//   ORCAMENTO (ORCAMENTO integer key, CLIENTE integer, ITENS blob, GRADE blob, DISPONIVEL blob)
//   COR (COR integer key, NOME varchar(20)): 1 Branco, 2 Preto, 3 Azul
//
// ITENS holds a saved recordset of the record type
// "quillomar.orcamentos.Item": ITEM + (the row number), PRODUTO N 10,
// UNIDADE A 2, QUANTIDADE N 10, PRECO N 15.2, CATEGORIA A 30, SUBSTITUTO
// N 10 and SUGESTAO N 10 (empty here), FOTO I (a picture), DETALHES R (rows
// of "quillomar.orcamentos.Detalhe", empty here), OBS A 0 (a memo), ENTREGA D.
// GRADE holds "quillomar.orcamentos.Grade" rows (PRODUTO, TAMANHO, COR,
// LOJA, QUANTIDADE, PRECO, OBS) and DISPONIVEL "quillomar.orcamentos.
// Disponivel" rows (PRODUTO, TAMANHO, COR, DISPONIVEL B); quote 2 has neither.
#include "host/datasource/firebird_connection.h"

namespace kuv {

// Creates the table and its quotes, committing as it goes; the connection
// must have no transaction running and the customers 1 and 2 must exist.
void CreateQuotesSample(TFirebirdConnection& connection);

}  // namespace kuv
