/*
 * Adds one item row to the order that is current on DmPed()->qPedido() and applies it at once. The
 * header must already be open and not empty, and its PK_PEDIDO becomes the item's FK_PEDIDO. Three
 * local lambdas write text, keys and decimal values with the same null rules as the header's
 * helpers: a null string or a key of 0 or below clears the field. On any EKxError a pending item
 * row is cancelled and the error is raised again with a prefix.
 */
#include "classgerapedidoitem.h"

#include "dmped.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"

void TClassGeraPedidoItem::DefineEntity()
{
    SetTableName(QStringLiteral("FatPedidoItem"));
    SetKeyField(QStringLiteral("PK_PEDIDOITEM"));
    SetRefreshCache(true);
}

void TClassGeraPedidoItem::GeraItemPedido(const TDadosPedidoItem& d)
{
    TKxDataSet* pedido = DmPed()->qPedido();
    TKxDataSet* q = DmPed()->qPedidoItem();
    TDmPed::Abre(q, -1);
    try {
        // This check is inside the try, so the refusal also reaches the caller with the item
        // prefix.
        if (!pedido->Active() || pedido->IsEmpty())
            throw EKxError(QStringLiteral("Nenhum pedido gerado para receber o item."));
        const qint64 chavePedido = pedido->FieldByName(QStringLiteral("PK_PEDIDO"))->AsLargeInt();
        auto texto = [q](const char* campo, const QString& valor) {
            TKxField* f = q->FieldByName(QString::fromLatin1(campo));
            if (valor.isNull())
                f->Clear();
            else
                f->SetAsString(valor);
        };
        auto chave = [q](const char* campo, qint64 valor) {
            TKxField* f = q->FieldByName(QString::fromLatin1(campo));
            if (valor > 0)
                f->SetAsLargeInt(valor);
            else
                f->Clear();
        };
        auto valor = [q](const char* campo, const TKxDecimal& v) {
            q->FieldByName(QString::fromLatin1(campo))->SetAsBCD(v);
        };
        q->Insert();
        // The item belongs to the order just made, whatever the data set showed.
        q->FieldByName(QStringLiteral("FK_PEDIDO"))->SetAsLargeInt(chavePedido);
        // A blank macro, like a blank physical unit below, is stored as null instead of spaces.
        texto("FK_MACRO", d.Macro.trimmed().isEmpty() ? QString() : d.Macro);
        texto("DESCRICAO", d.Descricao);
        texto("DESCRICAORED", d.DescricaoRed);
        texto("FK_PRODUTO", d.Produto);
        texto("FK_UNIDADEFISICA", d.UnidadeFisica.trimmed().isEmpty() ? QString() : d.UnidadeFisica);
        texto("TIPOITEM", d.TipoItem);
        texto("CONSUMO", d.Consumo);
        chave("FK_CLASFISCAL", d.ClasFiscal);
        chave("FK_OPERNOTA", d.OperNota);
        chave("FK_LOCALESTOQUE", d.LocalEstoque);
        q->FieldByName(QStringLiteral("NUMEROITEM"))->SetAsInteger(d.NumeroItem);
        valor("QTDPEDIDA", d.Quantidade);
        // The reserved quantity is the ordered quantity: an item of 5 units reserves 5.
        valor("QTDERESERVA", d.Quantidade);
        valor("PRECOUNITARIO", d.PrecoUnitario);
        valor("PRUNITARIOREAL", d.PrUnitarioReal);
        valor("TOTALITEM", d.TotalItem);
        valor("PESOLIQUIDO", d.PesoLiquido);
        valor("PESOBRUTO", d.PesoBruto);
        q->Post();
        q->ApplyChanges(false);
    } catch (const EKxError& erro) {
        if (q->State() != dsBrowse && q->State() != dsInactive)
            q->Cancel();
        throw EKxError(QStringLiteral("-Erro na gravação dos item do pedido) !\r\n>> ") + erro.Message());
    }
}
