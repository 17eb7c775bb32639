#include "dmpedentrada.h"

#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxfield.h"

#include <QCoreApplication>
#include <QPointer>

namespace dmpedentrada {

// A new order or item is recalculated unless the user says otherwise.
void NaoRecalcular(TKxClientDataSet* dataSet)
{
    if (TKxField* campo = dataSet->FindField(QStringLiteral("NAORECALCULAR")))
        campo->SetAsString(QStringLiteral("0"));
}

} // namespace dmpedentrada

TDmPedEntrada::TDmPedEntrada(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("DmPedEntrada"));
    qPedido = Cria("qPedido", QStringLiteral("SELECT * FROM FATPEDIDO WHERE PK_PEDIDO = :PK_PEDIDO"));
    qPedidoItem = Cria("qPedidoItem", QStringLiteral("SELECT * FROM FATPEDIDOITEM WHERE FK_PEDIDO = :PK_PEDIDO"), qPedido);
    qConhecTransp = Cria("qConhecTransp",
                         QStringLiteral("SELECT * \r\nFROM FATCONHECTRANSP\r\nWHERE PK_CONHECTRANSP = :FK_CONHECTRANSP"));
    qSelFornecedor = Cria("qSelFornecedor",
                          QStringLiteral("SELECT PK_CLIFOR, NOME AS NOMERESUMIDO, TIPOPESSOA, RAZAO, PERCENCARGO, "
                                         "FK_TABPRECO \r\nFROM VIEWALLCLIFOR\r\nWHERE FORNECEDOR = '1'"));
    qRateioCC = Cria("qRateioCC", QStringLiteral("SELECT * FROM FATRATEIOCC\r\nWHERE PK_RATEIOCC = :PK_RATEIOCC"));
    qRateioCCAdj = Cria("qRateioCCAdj", QStringLiteral("SELECT * FROM FATRATEIOCCADJ\r\nWHERE FK_RATEIOCC = :PK_RATEIOCC"),
                        qRateioCC);
    qRateioAprop = Cria("qRateioAprop", QStringLiteral("SELECT * FROM FATRATEIOAPROPRIACAO\r\nWHERE "
                                                       "PK_RATEIOAPROPRIACAO = :PK_RATEIOAPROPRIACAO"));
    qRateioApropAdj = Cria("qRateioApropAdj",
                           QStringLiteral("SELECT * FROM FATRATEIOAPROPRIACAOADJ\r\nWHERE FK_RATEIOAPROPRIACAO = "
                                          ":PK_RATEIOAPROPRIACAO"),
                           qRateioAprop);
    qPedidoCentroCusto = Cria("qPedidoCentroCusto",
                              QStringLiteral("SELECT PC.* FROM FATPEDIDOCENTROCUSTO PC\r\nJOIN FATPEDIDOITEM PI ON "
                                             "(PI.PK_PEDIDOITEM = PC.FK_PEDIDOITEM)\r\nWHERE PI.FK_PEDIDO =:FK_PEDIDO"));

    qPedido->AfterInsert = dmpedentrada::NaoRecalcular;
    qPedidoItem->AfterInsert = [this](TKxClientDataSet* dataSet) {
        dmpedentrada::NaoRecalcular(dataSet);
        FiltraCentroCusto();
    };
    qPedidoItem->AfterScroll = [this](TKxClientDataSet*) { FiltraCentroCusto(); };

    dsPedido = Fonte("dsPedido", qPedido);
    dsPedidoItem = Fonte("dsPedidoItem", qPedidoItem);
    dsConhecTransp = Fonte("dsConhecTransp", qConhecTransp);
    dsSelFornecedor = Fonte("dsSelFornecedor", qSelFornecedor);
    dsRateioCC = Fonte("dsRateioCC", qRateioCC);
    dsRateioCCAdj = Fonte("dsRateioCCAdj", qRateioCCAdj);
    dsRateioAprop = Fonte("dsRateioAprop", qRateioAprop);
    dsRateioApropAdj = Fonte("dsRateioApropAdj", qRateioApropAdj);
    dsPedidoCentroCusto = Fonte("dsPedidoCentroCusto", qPedidoCentroCusto);
}

TDmPedEntrada::~TDmPedEntrada()
{
    qPedidoItem->AfterInsert = nullptr;
    qPedidoItem->AfterScroll = nullptr;
}

void TDmPedEntrada::FiltraCentroCusto()
{
    if (!qPedidoCentroCusto->Active())
        return;
    TKxField* chave = qPedidoItem->Active() ? qPedidoItem->FindField(QStringLiteral("PK_PEDIDOITEM")) : nullptr;
    if (chave && !chave->IsNull() && chave->AsLargeInt() != 0)
        qPedidoCentroCusto->SetFilter(QStringLiteral("FK_pedidoItem = ") + QString::number(chave->AsLargeInt()));
    else
        qPedidoCentroCusto->SetFilter(QStringLiteral("FK_PedidoItem = '0'"));
    qPedidoCentroCusto->SetFiltered(true);
    qPedidoCentroCusto->First();
}

TKxDataSet* TDmPedEntrada::Cria(const char* nome, const QString& sql, TKxDataSet* master)
{
    auto* dataSet = TKxDataSet::CreateQuery(sql, this);
    dataSet->Name = QString::fromLatin1(nome);
    dataSet->setObjectName(dataSet->Name);
    if (master)
        dataSet->SetMasterTable(master);
    return dataSet;
}

TKxDataSource* TDmPedEntrada::Fonte(const char* nome, TKxDataSet* dataSet)
{
    auto* source = new TKxDataSource(this);
    source->setObjectName(QString::fromLatin1(nome));
    source->SetDataSet(dataSet);
    source->AutoEdit = false;
    return source;
}

TDmPedEntrada* DmPedEntrada()
{
    static QPointer<TDmPedEntrada> instance;
    if (!instance)
        instance = new TDmPedEntrada(QCoreApplication::instance());
    return instance;
}
