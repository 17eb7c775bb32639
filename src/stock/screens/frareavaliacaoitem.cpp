/*
 * Edits the items of a stock revaluation. Each item moves a processed quantity from an origin
 * product and place to a destination product and place, with a factor to multiply or divide by.
 * The grid lists the items read-only. The panel, enabled only while editing or inserting, has an
 * origin box and a destination box. The data source's change callback drives the rest: a new
 * origin product shows its average unit cost and sets its unit and factor 1; a new destination
 * product sets its unit; a change of factor, factor type or calculated cost recomputes the figures
 * through TReavaliacaoHandle::Calcula.
 */
#include "frareavaliacaoitem.h"

#include "reavaliacaoestqitem.h"
#include "reavaliacaohandle.h"

#include "empresa.h"
#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxdatasource.h"
#include "kxdbcombobox.h"
#include "kxfield.h"
#include "labeldbedit.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxlocatecode.h"
#include "produtodao.h"
#include "runtimesession.h"
#include "session.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLocale>

namespace frareavaliacaoitem {

// The key of the session's company. It filters the place look-ups and selects the origin product's
// average cost.
int Empresa()
{
    return RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
}

// Brazilian format with five decimals, for example 1234.5 becomes "1.234,50000".
QString Formata(const TKxDecimal& valor)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(valor.ToDouble(), 'f', 5);
}

// Parses text into a decimal and ignores TryParse's success flag.
TKxDecimal Le(const QString& texto)
{
    TKxDecimal valor;
    TKxDecimal::TryParse(texto, &valor);
    return valor;
}

}  // namespace frareavaliacaoitem

TFraReavaliacaoItem::TFraReavaliacaoItem(QWidget* owner)
    : TfraPadraoBusiness(owner)
{
    setObjectName(QStringLiteral("fraReavaliacaoItem"));
    // Grid cells never edit; changes go through the panel.
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    kxdbgItens->Columns() = {coluna(QStringLiteral("FK_PRODORIGEM"), QStringLiteral("Prod. Origem"), 110),
                             coluna(QStringLiteral("FK_LOCALORIGEM"), QStringLiteral("Local Origem"), 90),
                             coluna(QStringLiteral("TIPOFATOR"), QStringLiteral("Ação"), 50),
                             coluna(QStringLiteral("FATORCONV"), QStringLiteral("Fator"), 80),
                             coluna(QStringLiteral("FK_PRODDESTINO"), QStringLiteral("Prod. Destino"), 110),
                             coluna(QStringLiteral("FK_LOCALDESTINO"), QStringLiteral("Local Destino"), 90)};
    kxdbgItens->ColumnsChanged();

    pnlEdit->setFixedHeight(190);
    auto* painel = new QHBoxLayout(pnlEdit);
    painel->setContentsMargins(0, 0, 0, 0);
    grpOrigem = new QGroupBox(QStringLiteral("Origem"), pnlEdit);
    grpOrigem->setObjectName(QStringLiteral("grpOrigem"));
    grpDestino = new QGroupBox(QStringLiteral("Destino"), pnlEdit);
    grpDestino->setObjectName(QStringLiteral("grpDestino"));
    painel->addWidget(grpOrigem, 1);
    painel->addWidget(grpDestino, 1);

    // Places are limited to the session company's; the filter is fixed when the frame is built.
    const QString filtroLocal = QStringLiteral("Fk_Empresas = %1").arg(frareavaliacaoitem::Empresa());
    const auto produto = [this](QWidget* pai, const char* nome, const char* campo) {
        auto* l = new TKxLocateCode(pai);
        l->setObjectName(QString::fromLatin1(nome));
        l->SetCaption(QStringLiteral("Produto"));
        l->LocateTable = QStringLiteral("VIEW_FATPRODUTO");
        l->SetLocateKeyField(QStringLiteral("PK_PRODUTO"));
        l->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
        l->SetLocateDisplayField(QStringLiteral("DESCRICAORED"));
        // Both product look-ups offer only active products whose UsoConsumo is '0'.
        l->SetLocateWhere(QStringLiteral("PRODATIVO='1' and UsoConsumo = '0'"));
        l->SetDataSource(ds);
        l->SetDataField(QString::fromLatin1(campo));
        return l;
    };
    const auto local = [this, &filtroLocal](QWidget* pai, const char* nome, const QString& caption,
                                            const char* campo) {
        auto* l = new TKxLocateCode(pai);
        l->setObjectName(QString::fromLatin1(nome));
        l->SetCaption(caption);
        l->LocateTable = QStringLiteral("FATLOCALESTOQUE");
        l->SetLocateKeyField(QStringLiteral("PK_LOCALESTOQUE"));
        l->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
        l->SetLocateDisplayField(QStringLiteral("DESCRICAO"));
        l->SetLocateWhere(filtroLocal);
        l->SetDataSource(ds);
        l->SetDataField(QString::fromLatin1(campo));
        return l;
    };
    const auto edit = [this](QWidget* pai, const char* nome, const QString& caption, const char* campo) {
        auto* e = new TKxDBEdit(pai);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetCaption(caption);
        e->SetDataSource(ds);
        e->SetDataField(QString::fromLatin1(campo));
        return e;
    };
    // Unbound, read-only displays: their values are computed here and never written to the record.
    const auto mostra = [](QWidget* pai, const char* nome, const QString& caption) {
        auto* e = new TKxEdit(pai);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetCaption(caption);
        e->setReadOnly(true);
        return e;
    };
    FK_PRODUTO = produto(grpOrigem, "FK_PRODUTO", "FK_PRODORIGEM");
    FK_LocalOrigem = local(grpOrigem, "FK_LocalOrigem", QStringLiteral("Origem"), "FK_LOCALORIGEM");
    lbldbdtOutrosQTDEPROCESSADA = edit(grpOrigem, "lbldbdtOutrosQTDEPROCESSADA", QStringLiteral("Quantidade"),
                                       "QTDEPROCESSADA");
    // The average cost lives only in this text, and Calcula reads it back through Le.
    edtCustoMedio = mostra(grpOrigem, "edtCustoMedio", QStringLiteral("Custo Médio Unit."));
    UnidOrigem = edit(grpOrigem, "UnidOrigem", QStringLiteral("Un. Origem"), "UNIDORIGEM");
    // Filled from the origin product by UFFK_PRODUTOChange, not typed.
    UnidOrigem->setReadOnly(true);
    auto* origem = new QGridLayout(grpOrigem);
    origem->setContentsMargins(8, 24, 8, 4);
    origem->setVerticalSpacing(24);
    origem->addWidget(FK_PRODUTO, 0, 0, 1, 2);
    origem->addWidget(FK_LocalOrigem, 1, 0, 1, 2);
    origem->addWidget(lbldbdtOutrosQTDEPROCESSADA, 2, 0);
    origem->addWidget(edtCustoMedio, 2, 1);
    origem->addWidget(UnidOrigem, 2, 2);

    FK_LocalDestino = local(grpDestino, "FK_LocalDestino", QStringLiteral("Destino"), "FK_LOCALDESTINO");
    FatorConv = edit(grpDestino, "FatorConv", QStringLiteral("Fator"), "FATORCONV");
    dbrgrpTipoFator = new TLabelDBComboBox(grpDestino);
    dbrgrpTipoFator->setObjectName(QStringLiteral("dbrgrpTipoFator"));
    dbrgrpTipoFator->SetCaption(QStringLiteral("Tipo do Fator"));
    // Stores key "0" for multiply and "1" for divide into TIPOFATOR, the value Calcula receives as
    // an integer.
    dbrgrpTipoFator->SetItemsKey({QStringLiteral("0"), QStringLiteral("1")});
    dbrgrpTipoFator->SetItems({QStringLiteral("Multiplicar"), QStringLiteral("Dividir")});
    dbrgrpTipoFator->SetDataSource(ds);
    dbrgrpTipoFator->SetDataField(QStringLiteral("TIPOFATOR"));
    edtQtdeCalc = mostra(grpDestino, "edtQtdeCalc", QStringLiteral("Qtde. Calc."));
    // The calculated cost is bound and editable. Calcula fills it only while it is zero, so a
    // typed cost is kept.
    lblCustoCalc = edit(grpDestino, "lblCustoCalc", QStringLiteral("Custo Médio Calc."), "CUSTOUNITCALC");
    lblCustoCalc->SetDecimais(5);
    edtTotalCalc = mostra(grpDestino, "edtTotalCalc", QStringLiteral("Total Calc."));
    UnidDestino = edit(grpDestino, "UnidDestino", QStringLiteral("Un. Destino"), "UNIDDESTINO");
    UnidDestino->setReadOnly(true);
    fk_proddestino = produto(grpDestino, "fk_proddestino", "FK_PRODDESTINO");
    auto* destino = new QGridLayout(grpDestino);
    destino->setContentsMargins(8, 24, 8, 4);
    destino->setVerticalSpacing(24);
    destino->addWidget(fk_proddestino, 0, 0, 1, 2);
    destino->addWidget(UnidDestino, 0, 2);
    destino->addWidget(FK_LocalDestino, 1, 0, 1, 2);
    destino->addWidget(FatorConv, 1, 2);
    destino->addWidget(dbrgrpTipoFator, 2, 0);
    destino->addWidget(edtQtdeCalc, 2, 1);
    destino->addWidget(lblCustoCalc, 2, 2);
    destino->addWidget(edtTotalCalc, 2, 3);

    ds->OnStateChange = [this](TKxDataSource*) { dsStateChange(); };
    // Dispatches on the upper-cased field name. A notification without a field does nothing.
    ds->OnDataChange = [this](TKxDataSource*, TKxField* campo) {
        if (!campo)
            return;
        const QString nome = campo->FieldName().toUpper();
        if (nome == QLatin1String("FK_PRODORIGEM"))
            UFFK_PRODUTOChange();
        else if (nome == QLatin1String("FK_PRODDESTINO"))
            fk_proddestinoExit();
        else if (nome == QLatin1String("FATORCONV") || nome == QLatin1String("TIPOFATOR")
                 || nome == QLatin1String("CUSTOUNITCALC"))
            Calcula();
    };
    // Applies the current state once, so the panel matches it before any change is signalled.
    dsStateChange();
}

TFraReavaliacaoItem::~TFraReavaliacaoItem()
{
    // Both callbacks capture this, so they are cleared before the frame goes away.
    ds->OnStateChange = nullptr;
    ds->OnDataChange = nullptr;
}

void TFraReavaliacaoItem::dsStateChange()
{
    const TDataSetState estado = ds->State();
    pnlEdit->setEnabled(estado == dsEdit || estado == dsInsert);
}

void TFraReavaliacaoItem::UFFK_PRODUTOChange()
{
    TBusiness* itens = Business();
    // Acts only while the items are being edited, so moving between records never rewrites fields.
    if (!itens || !itens->IsEditing())
        return;
    const QString produto = itens->GetFieldAsString(TReavaliacaoEstqItem::Fk_prodorigem).trimmed();
    if (produto.isEmpty())
        return;
    try {
        // The cost is priced for the session company and shown, not stored.
        edtCustoMedio->setText(frareavaliacaoitem::Formata(
            TProdutoDAO::GetCustoMedioUnitario(produto, frareavaliacaoitem::Empresa())));
        itens->SetFieldAsString(TReavaliacaoEstqItem::UnidOrigem, TReavaliacaoHandle::UnidadeEstoque(produto));
        // Every new origin product resets the factor to 1.
        itens->SetFieldAsString(TReavaliacaoEstqItem::FatorConv, QStringLiteral("1"));
    } catch (const EKxError&) {
        // An error from the cost or unit look-up stops at the failing step and skips the
        // recalculation.
        return;
    }
    Calcula();
}

void TFraReavaliacaoItem::fk_proddestinoExit()
{
    TBusiness* itens = Business();
    if (!itens || !itens->IsEditing())
        return;
    const QString produto = itens->GetFieldAsString(TReavaliacaoEstqItem::Fk_proddestino).trimmed();
    // An empty destination product leaves the destination unit as it was.
    if (!produto.isEmpty())
        itens->SetFieldAsString(TReavaliacaoEstqItem::UnidDestino, TReavaliacaoHandle::UnidadeEstoque(produto));
}

void TFraReavaliacaoItem::Calcula()
{
    TBusiness* itens = Business();
    // Needs an open, non-empty set of items.
    if (!itens || !itens->Active() || itens->IsEmpty())
        return;
    // Errors of a half-typed line are not the user's concern yet.
    try {
        TReavaliacaoHandle::TCalculo calculo;
        // When Calcula answers false, the displays keep their previous values.
        if (!TReavaliacaoHandle::Calcula(frareavaliacaoitem::Le(edtCustoMedio->text()),
                                         itens->GetFieldAsDecimal(TReavaliacaoEstqItem::QtdeProcessada),
                                         itens->GetFieldAsDecimal(TReavaliacaoEstqItem::FatorConv),
                                         itens->GetFieldAsInteger(TReavaliacaoEstqItem::TipoFator),
                                         itens->GetFieldAsDecimal(TReavaliacaoEstqItem::CustoUnitCalc), calculo))
            return;
        edtQtdeCalc->setText(frareavaliacaoitem::Formata(calculo.QuantidadeDestino));
        // Writes the cost only while editing and only while the field is zero. For example, a zero
        // cost takes the computed unit cost, while a typed 2,5 stays.
        if (itens->IsEditing() && itens->GetFieldAsDecimal(TReavaliacaoEstqItem::CustoUnitCalc).IsZero())
            itens->SetFieldDecimal(TReavaliacaoEstqItem::CustoUnitCalc, calculo.CustoUnitario);
        edtTotalCalc->setText(frareavaliacaoitem::Formata(calculo.Total));
    } catch (const EKxError&) {
    }
}
