/*
 * Holds the three order data sets in one program-wide module, created on the first DmPed call.
 * Each accessor rebinds its set to the current default connection before handing it out. Abre then
 * reloads a set for one order key.
 */
#include "dmped.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"

namespace dmped {

// The table's own default, so that the row in hand is the row stored.
void Preenche(TKxClientDataSet* dataSet, const char* campo, const QVariant& valor)
{
    if (TKxField* f = dataSet->FindField(QString::fromLatin1(campo)))
        f->SetValue(valor);
}

TKxDataSet* Cria(const QString& nome, const QString& sql)
{
    // The data set has no owner; the destructor deletes the three sets itself, items and salesmen
    // before the header.
    auto* dataSet = new TKxDataSet();
    dataSet->Name = nome;
    dataSet->SetCommandText(sql);
    // New rows take their key from the table's generator.
    dataSet->SetRefreshCache(true);
    // Every order data set gets the same new-row default, filled only where the statement has the
    // column.
    dataSet->AfterInsert = [](TKxClientDataSet* ds) { Preenche(ds, "NAORECALCULAR", QStringLiteral("0")); };
    return dataSet;
}

} // namespace dmped

TDmPed::TDmPed()
    : m_pedido(dmped::Cria(QStringLiteral("qPedido"),
                           QStringLiteral("SELECT * FROM FATPEDIDO WHERE PK_PEDIDO = :PK_PEDIDO")))
    , m_pedidoItem(dmped::Cria(QStringLiteral("qPedidoItem"),
                               QStringLiteral("SELECT * FROM FATPEDIDOITEM WHERE FK_PEDIDO = :PK_PEDIDO")))
    , m_vendedorPedido(dmped::Cria(QStringLiteral("qVendedorPedido"),
                                   QStringLiteral("SELECT * FROM FATVENDEDORPEDIDO WHERE FK_PEDIDO = :PK_PEDIDO")))
{
}

TDmPed::~TDmPed()
{
    delete m_vendedorPedido;
    delete m_pedidoItem;
    delete m_pedido;
}

TKxDataSet* TDmPed::Prepara(TKxDataSet* dataSet)
{
    TKxConnection* conexao = TKxConnection::GetDefault();
    // A set bound to another connection is closed before it switches, so it never keeps rows read
    // through the old one.
    if (dataSet->Connection() != conexao) {
        dataSet->Close();
        dataSet->SetConnection(conexao);
    }
    return dataSet;
}

TKxDataSet* TDmPed::qPedido() { return Prepara(m_pedido); }
TKxDataSet* TDmPed::qPedidoItem() { return Prepara(m_pedidoItem); }
TKxDataSet* TDmPed::qVendedorPedido() { return Prepara(m_vendedorPedido); }

void TDmPed::Abre(TKxDataSet* dataSet, qint64 pedido)
{
    dataSet->Close();
    // All three statements take the order key through the same parameter, so one Abre serves the
    // header, the items and the salesmen.
    dataSet->SetParamByName(QStringLiteral("PK_Pedido"), pedido);
    dataSet->Open();
}

TDmPed* DmPed()
{
    static TDmPed modulo;
    return &modulo;
}
