#include "royaltiesinfobufferhandle.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxsql.h"
#include "royaltiesfornecedores.h"
#include "uroyaltiesinfodao.h"

namespace royaltiesinfobufferhandle {

qint64 ChaveLicenciador(qint64 fornecedor)
{
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(),
                      QStringLiteral("SELECT PK_ROYALTIESFORNECEDORES FROM ROYALTIESFORNECEDORES WHERE FK_CLIFOR = :F"),
                      {{QStringLiteral("F"), fornecedor}});
    return linhas.isEmpty() ? 0 : kxsql::Key(linhas.first().value(0));
}

}  // namespace royaltiesinfobufferhandle

int TRoyaltiesInfoBufferHandle::PrimeiraCondPagto()
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(GetDefaultConnection(), TuRoyaltiesInfoDAO::SqlPrimeiraCondPagto());
    return linhas.isEmpty() ? 0 : int(kxsql::Key(linhas.first().value(0)));
}

bool TRoyaltiesInfoBufferHandle::ProdutoCadastrado(qint64 licenciador, const QString& produto)
{
    return TuRoyaltiesInfoDAO::SqlContaProdutoLicenciador(licenciador, produto).PrimeiroValor().toInt() > 0;
}

std::unique_ptr<TKxDataSet> TRoyaltiesInfoBufferHandle::CarregaProdutos(qint64 licenciador)
{
    std::unique_ptr<TKxDataSet> produtos = TuRoyaltiesInfoDAO::SqlProdutosLicenciador(licenciador).CriaQuery();
    produtos->SetRefreshCache(true);
    produtos->Open();
    return produtos;
}

void TRoyaltiesInfoBufferHandle::GravaLicenciador(qint64 fornecedor, int condPagto)
{
    if (condPagto < 1)
        throw EKxError(QStringLiteral("-Condição de Pagamento é uma informação obrigatória."));
    TRoyaltiesFornecedores licenciador;
    const qint64 chave = royaltiesinfobufferhandle::ChaveLicenciador(fornecedor);
    if (chave > 0 && licenciador.LoadByPk(chave)) {
        licenciador.Edit();
    } else {
        licenciador.LoadNew();
        licenciador.Append();
    }
    licenciador.SetFieldAsInteger(TRoyaltiesFornecedores::FK_CLIFOR, fornecedor);
    licenciador.SetFieldAsInteger(TRoyaltiesFornecedores::FK_CONDPAGTO, condPagto);
    licenciador.ApplyUpdates(0);
}

void TRoyaltiesInfoBufferHandle::ExcluiLicenciador(qint64 fornecedor)
{
    const qint64 chave = royaltiesinfobufferhandle::ChaveLicenciador(fornecedor);
    if (chave == 0)
        throw EKxError(QStringLiteral("-Não existe o licenciador cadastrado."));
    if (!CarregaProdutos(fornecedor)->IsEmpty())
        throw EKxError(QStringLiteral("-Para excluir o licenciador, não deve haver produtos associados a ele."));
    TRoyaltiesFornecedores licenciador;
    licenciador.LoadByPk(chave);
    licenciador.Delete();
    licenciador.ApplyUpdates(0);
}
