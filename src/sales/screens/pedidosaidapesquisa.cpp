/*
 * Builds the status filter of the sales-order search as a wrapping check list, with one fixed box
 * order for orders and another for quotes. PreparaStatus chooses the mode and fills the boxes.
 * Until it runs, the list is empty and the loops over boxes do nothing. Nomes, FiltroStatus,
 * Carrega and Salva map a box's position to the name or code at the same index. MontaPesquisa
 * turns the checked boxes and an optional item into SQL, parameters and status captions for a
 * lookup form.
 */
#include "pedidosaidapesquisa.h"

#include "pedidosaidafacade.h"

#include "environmentpesist.h"
#include "kxchecklist.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "lookupform.h"
#include "pedidosaidadao.h"
#include "sqlcomando.h"

#include <QVBoxLayout>

namespace pedidosaidapesquisa {

// These are the persisted setting names, in the same order as the order captions in PreparaStatus:
// position i names box i.
const QStringList kStatusPedido{QStringLiteral("StatusAberto"),         QStringLiteral("StatusAguardandoLiberacao"),
                                QStringLiteral("StatusLiberado"),       QStringLiteral("StatusFaturadoTotal"),
                                QStringLiteral("StatusFaturadoParcial"), QStringLiteral("StatusLiquidado"),
                                QStringLiteral("StatusCancelado")};
const QStringList kStatusOrcamento{QStringLiteral("StatusAberto"), QStringLiteral("StatusLiberado"),
                                   QStringLiteral("StatusGerouPedido"), QStringLiteral("StatusCancelado")};
const QVector<int> kCodigosPedido{1, 2, 3, 4, 5, 6, 7};
// These are the status codes by box position. For quotes, the boxes Aberto, Liberado, Gerou Pedido
// and Cancelado map to 1, 3, 9 and 7.
const QVector<int> kCodigosOrcamento{1, 3, 9, 7};

} // namespace pedidosaidapesquisa

TPedidoSaidaPesquisa::TPedidoSaidaPesquisa(QWidget* parent) : QGroupBox(QStringLiteral(" Somente status "), parent)
{
    setObjectName(QStringLiteral("grpStatus"));
    cbStatus = new TKxCheckList(this);
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    cbStatus->setFlow(QListView::LeftToRight);
    cbStatus->setWrapping(true);
    cbStatus->setMaximumHeight(48);
    (new QVBoxLayout(this))->addWidget(cbStatus);
}

TPedidoSaidaPesquisa::~TPedidoSaidaPesquisa() = default;

const QStringList& TPedidoSaidaPesquisa::Nomes() const
{
    return m_orcamento ? pedidosaidapesquisa::kStatusOrcamento : pedidosaidapesquisa::kStatusPedido;
}

void TPedidoSaidaPesquisa::PreparaStatus(bool orcamento)
{
    m_orcamento = orcamento;
    cbStatus->clear();
    const QStringList legendas =
        orcamento ? QStringList{QStringLiteral("Aberto"), QStringLiteral("Liberado"), QStringLiteral("Gerou Pedido"),
                                QStringLiteral("Cancelado")}
                  : QStringList{QStringLiteral("Aberto"),           QStringLiteral("Aguard.Liberação"),
                                QStringLiteral("Liberado"),         QStringLiteral("Faturado Total"),
                                QStringLiteral("Faturado Parcial"), QStringLiteral("Liquidado"),
                                QStringLiteral("Cancelado")};
    for (const QString& legenda : legendas)
        cbStatus->AddItem(legenda);
}

QVector<int> TPedidoSaidaPesquisa::FiltroStatus() const
{
    const QVector<int>& codigos = m_orcamento ? pedidosaidapesquisa::kCodigosOrcamento : pedidosaidapesquisa::kCodigosPedido;
    QVector<int> status;
    // The loop stops at the shorter of the box count and the code list. With the second and fourth
    // quote boxes checked, the result is {3, 7}.
    for (int i = 0; i < cbStatus->count() && i < codigos.size(); ++i)
        if (cbStatus->Checked(i))
            status << codigos[i];
    return status;
}

void TPedidoSaidaPesquisa::Carrega(const TEnvironmentPesist* ambiente)
{
    if (!ambiente)
        return;
    const QStringList& nomes = Nomes();
    for (int i = 0; i < nomes.size() && i < cbStatus->count(); ++i) {
        const QVariant valor = ambiente->ReadValue(nomes[i]);
        // A name with no stored value leaves its box unchanged, so only saved settings alter the
        // check state.
        if (!valor.isNull())
            cbStatus->SetChecked(i, valor.toBool());
    }
}

void TPedidoSaidaPesquisa::Salva(TEnvironmentPesist* ambiente) const
{
    if (!ambiente)
        return;
    const QStringList& nomes = Nomes();
    // Every box is written as a Boolean whether it is checked or not, and the environment is then
    // saved once.
    for (int i = 0; i < nomes.size() && i < cbStatus->count(); ++i)
        ambiente->SetValue(nomes[i], QStringLiteral("Boolean"), cbStatus->Checked(i));
    ambiente->Save();
}

void TPedidoSaidaPesquisa::MontaPesquisa(TLookUpForm* busca, const QString& tipoDocumento, const QString& item) const
{
    TPedidoSaidaDAO::TFiltroPesquisa filtro;
    filtro.Status = FiltroStatus();
    if (!item.isEmpty()) {
        std::unique_ptr<TKxDataSet> pedidos = TPedidoSaidaDAO::SqlPedidosPorItem(item).CriaQuery();
        pedidos->Open();
        for (pedidos->First(); !pedidos->Eof(); pedidos->Next())
            filtro.Pedidos << pedidos->Fields(0)->AsLargeInt();
        // An item no order holds finds no order, rather than every one.
        if (filtro.Pedidos.isEmpty())
            filtro.Pedidos << 0;
    }
    TSqlComando sql;
    TPedidoSaidaFacade::SqlPesquisa(tipoDocumento, filtro, sql);
    busca->SetSQL({sql.Sql});
    for (auto it = sql.Params.constBegin(); it != sql.Params.constEnd(); ++it) {
        TKxSearchParam& parametro = busca->Parameters().ParamByName(it.key());
        // String parameters become ftString, and every other value type is sent as ftLargeint.
        parametro.DataType = it.value().typeId() == QMetaType::QString ? ftString : ftLargeint;
        parametro.Value = it.value();
    }
    QString lista;
    if (m_orcamento)
        TPedidoSaidaFacade::GetStatusOrcamento(lista);
    else
        TPedidoSaidaFacade::GetStatusPedido(lista);
    // The status column's captions come from the facade's list for the same mode as the boxes.
    busca->ColumnsCaptions = {QStringLiteral("Status;") + lista};
}
