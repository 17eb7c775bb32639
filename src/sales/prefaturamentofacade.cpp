/*
 * Gives the pre-billing screens the four statements of TPreFaturamentoDAO unchanged. Each method
 * passes its arguments straight through, so the statements themselves are defined only in the DAO.
 */
#include "prefaturamentofacade.h"

#include "prefaturamentodao.h"

TSqlComando TPreFaturamentoFacade::SqlEnderecosContrato(int contrato)
{
    return TPreFaturamentoDAO::SqlEnderecosContrato(contrato);
}

TSqlComando TPreFaturamentoFacade::SqlPreFaturamentoPeriodo(const QDate& inicio, const QDate& fim)
{
    return TPreFaturamentoDAO::SqlPreFaturamentoPeriodo(inicio, fim);
}

TSqlComando TPreFaturamentoFacade::SqlEmpresa(int empresa)
{
    return TPreFaturamentoDAO::SqlEmpresa(empresa);
}

TSqlComando TPreFaturamentoFacade::SqlNumerosNota(int preFaturamento)
{
    return TPreFaturamentoDAO::SqlNumerosNota(preFaturamento);
}
