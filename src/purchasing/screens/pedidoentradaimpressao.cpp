#include "pedidoentradaimpressao.h"

#include "htmlhandle.h"
#include "kxconnection.h"
#include "pedidoentrada.h"
#include "selecionaimpressaonota.h"
#include "xmllayoutprinterhandle.h"

bool TPedidoEntradaImpressaoLayout::ImprimeLayout(TPedidoEntrada& pedido, const QString& nomeLayout)
{
    TSelecaoImpressaoNota selecao;
    selecao.LayoutName = nomeLayout;
    selecao.GroupName = QStringLiteral("PEDIDO_COMPRA");
    selecao.HideDate = true;
    selecao.IssueDate = GetDefaultConnection()->DATE();
    selecao.Nota = &pedido;
    // A cancelled dialog prints nothing.
    if (!SelecionaImpressaoNota(selecao))
        return false;
    TLayoutPrinterSettings impressora;
    impressora.PrinterName = selecao.PrinterName;
    impressora.PrinterKind = selecao.PrinterKind;
    impressora.PrinterIndex = selecao.PrinterIndex;
    TXMLLayoutPrinterHandle::Imprime(selecao.LayoutKey, {pedido.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota)}, {},
                                     impressora, false);
    return true;
}

void TPedidoEntradaImpressaoLayout::GravaListagem(TKxClientDataSet* dados, const QString& cabecalho,
                                                  const QString& titulo, const QString& arquivo)
{
    THtmlHandle html;
    html.AddHeaderLine(cabecalho, QStringLiteral("style=\"font-weight:bold\""));
    html.BuildReport(dados, titulo);
    html.SaveToFile(arquivo);
}
