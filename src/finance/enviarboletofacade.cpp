#include "enviarboletofacade.h"

#include "enviarboletodao.h"

TSqlComando TEnviarBoletoFacade::SelecionaTitulos(const QString& tipoData, qint64 contaCorrente,
                                                  const QDate& dataInicial, const QDate& dataFinal,
                                                  const QString& condicao, bool incluirComNossoNumero)
{
    return TEnviarBoletoDAO::SelecionaTitulos(tipoData, contaCorrente, dataInicial, dataFinal, condicao,
                                              incluirComNossoNumero);
}
