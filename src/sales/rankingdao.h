#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QString>

// The statements of the sales rankings: value and quantity sold per
// representative, client, product, character, line of activity or city, over
// a period and a set of companies, and two listings of clients. Only notes in
// status 2 of sale operations count. `empresas` and `linhas` are
// comma-separated keys (linhas may be empty); a list that is not made of
// integers is refused. An integer filter of 0 or less, and a blank text, is
// left out.
class TRankingDAO final {
public:
    TRankingDAO() = delete;

    static TSqlComando SqlClienteRepresentante(const QString& empresas, const QString& linhas, const QDate& dataInicial,
                                               const QDate& dataFinal, int vendedor);
    static TSqlComando SqlProdutoCliente(const QString& empresas, const QString& linhas, const QDate& dataInicial,
                                         const QDate& dataFinal, int vendedor, int cliente, const QString& produto);
    static TSqlComando SqlPersonagemCliente(const QString& empresas, const QString& linhas, const QDate& dataInicial,
                                            const QDate& dataFinal, int vendedor, int cliente);
    static TSqlComando SqlRepresentantePersonagem(const QString& empresas, const QString& linhas,
                                                  const QDate& dataInicial, const QDate& dataFinal, int vendedor);
    static TSqlComando SqlGeralPersonagem(const QString& empresas, const QString& linhas, const QDate& dataInicial,
                                          const QDate& dataFinal, int personagem);
    static TSqlComando SqlGeralProduto(const QString& empresas, const QString& linhas, const QDate& dataInicial,
                                       const QDate& dataFinal, const QString& produto);
    static TSqlComando SqlGeralRamoAtividade(const QString& empresas, const QString& linhas, const QDate& dataInicial,
                                             const QDate& dataFinal, int ramoAtividade);
    static TSqlComando SqlRepresentanteRamoAtividade(const QString& empresas, const QString& linhas,
                                                     const QDate& dataInicial, const QDate& dataFinal, int vendedor,
                                                     int ramoAtividade);
    static TSqlComando SqlGeralCliente(const QString& empresas, const QString& linhas, const QDate& dataInicial,
                                       const QDate& dataFinal);
    static TSqlComando SqlRepresentanteCidade(const QString& empresas, const QString& linhas, const QDate& dataInicial,
                                              const QDate& dataFinal, int vendedor, const QString& uf, int municipio);
    static TSqlComando SqlRepresentanteCidadeCliente(const QString& empresas, const QString& linhas,
                                                     const QDate& dataInicial, const QDate& dataFinal, int vendedor,
                                                     int cliente, const QString& uf, int municipio);
    static TSqlComando SqlListagemClientes(const QString& empresas, const QString& linhas, const QDate& dataInicial,
                                           const QDate& dataFinal, int vendedor, const QString& uf, int municipio);
    static TSqlComando SqlProdutoXCliente(const QString& empresas, const QDate& dataInicial, const QDate& dataFinal,
                                          const QString& produto, const QString& uf, int municipio);
};
