#include "curvaabcfornecedoresbufferhandle.h"

#include "cpagdao.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "sqlcomando.h"

TCurvaABCFornecedoresBufferHandle::TCurvaABCFornecedoresBufferHandle() : m_dados(std::make_unique<TKxDataSet>()) {}

TCurvaABCFornecedoresBufferHandle::~TCurvaABCFornecedoresBufferHandle() = default;

TKxField* TCurvaABCFornecedoresBufferHandle::CampoCurva(const QString& nome) const
{
    return m_dados->FieldByName(nome);
}

void TCurvaABCFornecedoresBufferHandle::CarregaCurva(int empresa, int maximo, bool somentePagos,
                                                     const QDate& dataFinal, const QDate& dataInicial)
{
    const TSqlComando comando = somentePagos ? TCPagDAO::SqlRankingPago(empresa, maximo, dataInicial, dataFinal)
                                             : TCPagDAO::SqlRankingPrevisto(empresa, maximo, dataInicial, dataFinal);
    m_dados->Close();
    comando.AplicaEm(m_dados.get());
    m_dados->Open();
    m_dados->SetIndexFields(QStringLiteral("TOTALPAGO"));
    m_dados->First();
    m_dataInicial = dataInicial;
    m_dataFinal = dataFinal;
}
