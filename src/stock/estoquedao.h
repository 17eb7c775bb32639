#pragma once

#include "estoquecustodao.h"
#include "sqlcomando.h"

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
};
