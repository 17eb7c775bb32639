#include "estoqueliberarrmhandle.h"

#include "rm.h"
#include "rmdao.h"
#include "rmhandle.h"
#include "rmitem.h"

#include "estoque.h"

#include "checkautorizacao.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxfield.h"
#include "kxsql.h"

#include <QDateTime>

namespace {

void Campo(TKxDataSet& dados, const char* nome, TFieldType tipo, int tamanho = 0)
{
    TKxFieldDef def;
    def.Name = QString::fromLatin1(nome);
    def.DataType = tipo;
    def.Size = tamanho;
    if (tipo == ftBCD)
        def.Precision = 18;
    dados.FieldDefs().append(def);
}

// Money at four places: the value the approval limits are compared with.
constexpr int kCasasValor = 4;

} // namespace

std::unique_ptr<TKxDataSet> TEstoqueLiberarRMHandle::CarregaRequisicoes(int empresa, const QDate& data)
{
    auto lista = std::make_unique<TKxDataSet>();
    Campo(*lista, "Pk_Rm", ftInteger);
    Campo(*lista, "Data", ftDate);
    Campo(*lista, "Solicitante", ftString, 60);
    Campo(*lista, "Slot", ftString, 15);
    Campo(*lista, "valor", ftBCD, kCasasValor);
    lista->CreateDataSet();

    const TSqlComando comando = TRMDAO::SQLRequisicoesALiberar(empresa, data);
    const QDateTime agora = QDateTime::currentDateTime();
    for (const kxsql::TRow& linha : kxsql::Select(GetDefaultConnection(), comando.Sql, comando.Params)) {
        const qint64 chave = kxsql::Key(linha[0]);
        TRm rm;
        rm.LoadByPk(chave);
        TKxDecimal valor(0, kCasasValor);
        const int empresaRm = rm.GetFieldAsInteger(TRm::fk_empresa);
        TRmItem* itens = rm.Itens();
        for (itens->First(); !itens->Eof(); itens->Next())
            valor += itens->GetFieldAsDecimal(TRmItem::quantidade)
                * TEstoque::CustoMedio(empresaRm, itens->GetFieldAsString(TRmItem::fk_produto), agora.date());
        lista->Append();
        lista->FieldByName(QStringLiteral("Pk_Rm"))->SetAsLargeInt(chave);
        lista->FieldByName(QStringLiteral("Data"))->SetValue(linha[1]);
        lista->FieldByName(QStringLiteral("Solicitante"))->SetAsString(kxsql::Text(linha[2]).trimmed());
        lista->FieldByName(QStringLiteral("Slot"))->SetAsString(QString());
        lista->FieldByName(QStringLiteral("valor"))->SetAsBCD(valor.Rescaled(kCasasValor));
        lista->Post();
    }
    lista->First();
    m_lista = lista.get();
    return lista;
}

void TEstoqueLiberarRMHandle::LigaRequisicoes(TKxDataSource* fonte)
{
    if (fonte)
        fonte->SetDataSet(m_lista);
}

void TEstoqueLiberarRMHandle::LiberaRequisicao(qint64 chave)
{
    TRm rm;
    if (!rm.LoadByPk(chave) || rm.IsEmpty())
        return;
    if (CheckAutorizacao()->Autorizado(chave, TRMHandle::TipoDocRm, QStringLiteral("actRM"), 0))
        TRmFacade::LiberaRM(rm);
    else
        TRmFacade::MontaResumoItensRM(rm);
}
