#pragma once
// The sales sample: customers (CLIENTE), products (PRODUTO) and sales (VENDA)
// made by a deterministic generator, so that every installation, test and
// benchmark sees the same rows for the same count of sales.
//
//   CLIENTE (CLIENTE integer key, NOME varchar(60), CIDADE varchar(40), UF char(2))
//   PRODUTO (PRODUTO integer key, NOME varchar(60), CATEGORIA varchar(30), PRECO numeric(15,2))
//   VENDA   (VENDA integer key, DATA date, CLIENTE, PRODUTO, QUANTIDADE integer,
//            VALOR numeric(15,2) = QUANTIDADE x PRECO, SITUACAO varchar(20))
//   DATA_CALENDARIO (DATA date key): every day of the sales' years
//   PRODUTO_FOTO (PRODUTO integer key, FOTO blob): PNG pictures of three
//            products (sample_images.h) and, for a fourth, bytes that are no picture
//   PEDIDO  three orders with their items (orders_sample.h)
//
// Sales fall on the days of 2023 and 2024; one customer per 20 sales (at least
// 20, at most 5,000); the product list is fixed.
#include "host/datasource/firebird_connection.h"

namespace kuv {

inline constexpr int kDefaultSampleSales = 2000;

// Creates the tables and fills them, committing as it goes; the
// connection must have no transaction running.
void CreateSalesSample(TFirebirdConnection& connection, int sales);

}  // namespace kuv
