#pragma once

#include "estoquecustodao.h"
#include "sqlcomando.h"

#include <QList>

#include <optional>

// Statements about stock places for look-ups and the product's shelf address,
// and (inherited) those over the average-cost history.
class TEstoqueDAO : public TEstoqueCustoDAO {
public:
    // The company's places, columns "Código" and "Descrição", for the search form.
    static TSqlComando SQLLocaisEstoque(int empresa);
    // The product's shelf address (first registration), at the place when one is given.
    static TSqlComando SQLEnderecoFisico(const QString& produto, const QString& local);
    // The company that owns the place; 0 when none.
    static int EmpresaDoLocal(int local);
    // The lines of the balance-implantation documents dated in the period:
    // DATA, FK_PRODUTO, DESCRICAO, FK_UNIDADEFISICA, QTDEENTREGUE, UNITARIO.
    static TSqlComando SQLImplantacaoSaldo(const QDate& dataDe, const QDate& dataAte);

    // Movement and balance queries. `empresas` are company keys; only places
    // that compose the physical balance count.
    // Opening balance before `data`: at the place (local > 0), else the sum
    // over the companies' places where the product is registered; 0 when none.
    static TKxDecimal SaldoInicialConsulta(const QString& produto, int local, const QDate& data,
                                           const QList<int>& empresas);
    // The product's movements of the period (both days included), ordered by
    // company, date and key; `tipo` "E", "S" or empty for both.
    static TSqlComando SQLConsultaMovimentos(const QString& produto, int local, const QDate& dataDe,
                                             const QDate& dataAte, const QString& tipo,
                                             const QList<int>& empresas);
    // The product's lot movements of the period, same columns, the lot number
    // in DESCRICAO and the kind of document in FK_UNIDADEFISICA.
    static TSqlComando SQLConsultaMovimentosLote(const QString& produto, int local, const QDate& dataDe,
                                                 const QDate& dataAte, const QString& tipo);
    // Every (company, place, product) registered at a composing place of the
    // companies, for the product and/or the place given.
    static TSqlComando SQLConsultaSaldos(const QString& produto, int local, const QList<int>& empresas);

    // Look-ups of the query screens, over the composing places of the companies.
    // The company's places: CODIGO, DESCRICAO.
    static TSqlComando SQLPesquisaLocalMov(int empresa);
    // The companies' places, by company: EMPRESA, CODIGO, DESCRICAO.
    static TSqlComando SQLPesquisaLocalSaldo(const QList<int>& empresas);
    // Products registered at a place of the companies (at `local` when above 0):
    // CODIGO, DESCRICAORED, CODIGOALTERNATIVO; only active ones when asked.
    static TSqlComando SQLPesquisaProdutoLocal(int local, const QList<int>& empresas, bool soAtivos);
    // As above, active only, with the bar code, company, place and shelf
    // address, by company, place and product.
    static TSqlComando SQLPesquisaProdutoSaldo(int local, const QList<int>& empresas);
    // The description of a composing place of the companies; empty when none.
    static QString DescricaoLocalConsulta(int local, const QList<int>& empresas);
    // The short description of an active product registered at a composing
    // place of the companies (at `local` when above 0); nothing when none.
    static std::optional<QString> DescricaoProdutoLocal(const QString& produto, int local,
                                                        const QList<int>& empresas);
};
