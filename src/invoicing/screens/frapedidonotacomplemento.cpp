/*
 * Edits the links of a complement in the standard business frame: a kind combo plus four look-ups
 * bound to the frame's data source, with the grid listing the saved links. The constructor builds
 * the controls and wires the data-source callbacks. AfterSetBusiness sets the grid columns once
 * the business is known. ArrumaControles is the single place where the kind decides the caption,
 * register and visibility of the look-ups. It is reached from the combo, the data source's state
 * and data changes, and the frame setup. A new record gets IDLINK -1, which the grid shows as the
 * row's product instead.
 */
#include "frapedidonotacomplemento.h"

#include "pedidonotacomplementofacade.h"
#include "pedidonotacomplementolink.h"

#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbcombobox.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxtoolnavigator.h"

#include <QComboBox>
#include <QGridLayout>

namespace frapedidonotacomplemento {

// Builds a look-up bound to one field of ds, keyed on the register's key and searching and
// displaying the same column.
TKxLocateCode* Busca(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& rotulo, const QString& tabela,
                     const QString& chave, const QString& campoBusca, const char* campo)
{
    auto* lc = new TKxLocateCode(pai);
    lc->setObjectName(QString::fromLatin1(nome));
    lc->SetCaption(rotulo);
    lc->LocateTable = tabela;
    lc->SetLocateKeyField(chave);
    lc->SetLocateSearchFields(campoBusca);
    lc->SetLocateDisplayField(campoBusca);
    lc->SetDataSource(ds);
    lc->SetDataField(QString::fromLatin1(campo));
    return lc;
}

} // namespace frapedidonotacomplemento

TFraPedidoNotaComplemento::TFraPedidoNotaComplemento(QWidget* owner) : TfraPadraoBusiness(owner)
{
    using namespace frapedidonotacomplemento;
    setObjectName(QStringLiteral("FraPedidoNotaComplemento"));
    LabelDBComboBoxTipoLink = new TKxDBComboBox(pnlEdit);
    LabelDBComboBoxTipoLink->setObjectName(QStringLiteral("LabelDBComboBoxTipoLink"));
    LabelDBComboBoxTipoLink->SetCaption(QStringLiteral("Tipo de Link"));
    // The combo keys are the positions 1..n of the facade's items in order, so three items store
    // "1", "2", "3" in TIPOLINK.
    const QStringList itens = TPedidoNotaComplementoFacade::ItensTipoLink();
    QStringList chaves;
    for (int tipo = 1; tipo <= itens.size(); ++tipo)
        chaves << QString::number(tipo);
    LabelDBComboBoxTipoLink->SetItems(itens);
    LabelDBComboBoxTipoLink->SetItemsKey(chaves);
    LabelDBComboBoxTipoLink->SetDataSource(ds);
    LabelDBComboBoxTipoLink->SetDataField(QStringLiteral("TIPOLINK"));
    EmpresaCliente = Busca(pnlEdit, ds, "EmpresaCliente", QStringLiteral("Empresa Saida"), QStringLiteral("ALLEMPRESAS"),
                           QStringLiteral("PK_EMPRESAS"), QStringLiteral("NOMEEMPRESA"), "IDLINK");
    LcCodeProduto = Busca(pnlEdit, ds, "LcCodeProduto", QStringLiteral("Produto"), QStringLiteral("FatProduto"),
                          QStringLiteral("PK_PRODUTO"), QStringLiteral("DESCRICAO"), "FK_PRODUTO");
    ContratoTipo = Busca(pnlEdit, ds, "ContratoTipo", QStringLiteral("Tipo de contrato"), QStringLiteral("CONTRATOTIPO"),
                         QStringLiteral("PK_CONTRATOTIPO"), QStringLiteral("DESCRICAO"), "FK_CONTRATOTIPO");
    MunicipioCliFor = Busca(pnlEdit, ds, "MunicipioCliFor", QString::fromUtf8("Município"),
                            QStringLiteral("AllMunicipio"), QStringLiteral("PK_MUNICIPIO"), QStringLiteral("MUNICIPIO"),
                            "FK_MUNICIPIO");
    // The product, contract-type and municipality look-ups share cell (1,1): ArrumaControles shows
    // at most one of them, since kinds 9–12, 13 and 14 do not overlap.
    auto* layout = new QGridLayout(pnlEdit);
    layout->setContentsMargins(8, 24, 8, 4);
    layout->setVerticalSpacing(20);
    layout->addWidget(LabelDBComboBoxTipoLink, 0, 0);
    layout->addWidget(EmpresaCliente, 0, 1);
    layout->addWidget(LcCodeProduto, 1, 1);
    layout->addWidget(ContratoTipo, 1, 1);
    layout->addWidget(MunicipioCliFor, 1, 1);
    layout->setColumnStretch(1, 1);

    connect(LabelDBComboBoxTipoLink, &QComboBox::currentTextChanged, this, [this] { ArrumaControles(); });
    ds->OnStateChange = [this](TKxDataSource*) { dsStateChange(); };
    // A null field means a whole-record change such as moving to another row. Changes to TIPOLINK
    // itself are left to the combo's currentTextChanged connection.
    ds->OnDataChange = [this](TKxDataSource*, TKxField* campo) {
        if (!campo || campo->FieldName().compare(QLatin1String("TIPOLINK"), Qt::CaseInsensitive) != 0)
            ArrumaControles();
    };
    // Applies the initial state before any business is set, so the edit panel starts disabled
    // unless ds is already editing.
    dsStateChange();
}

TFraPedidoNotaComplemento::~TFraPedidoNotaComplemento()
{
    // The callbacks capture this, so they are cleared before the frame goes away.
    ds->OnStateChange = nullptr;
    ds->OnDataChange = nullptr;
}

void TFraPedidoNotaComplemento::SetComplementoLink(TPedidoNotaComplementoLink* links, TKxDataSet* masterDataSet)
{
    SetBusiness(links, masterDataSet);
}

void TFraPedidoNotaComplemento::AfterSetBusiness()
{
    TfraPadraoBusiness::AfterSetBusiness();
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    // All columns are read-only; editing happens in the panel's controls.
    kxdbgItens->Columns() = {coluna(QStringLiteral("TIPOLINK"), QStringLiteral("Tipo de Link"), 200),
                             coluna(QStringLiteral("IDLINK"), QString::fromUtf8("Código"), 100),
                             coluna(QStringLiteral("FK_CONTRATOTIPO"), QStringLiteral("Tipo de contrato"), 100),
                             coluna(QStringLiteral("FK_MUNICIPIO"), QString::fromUtf8("Município"), 100)};
    kxdbgItens->ColumnsChanged();
    // Runs per cell. MaskRow gives the row being painted, read directly from the client dataset
    // instead of the current record.
    kxdbgItens->OnBeforeMask = [this](TKxField* field, QColor&, QString& texto, bool, const TKxDbGridColumn&) {
        const int linha = kxdbgItens->MaskRow();
        TKxClientDataSet* dados = field ? field->DataSet() : nullptr;
        if (linha < 0 || !dados)
            return;
        if (field->FieldName().compare(QLatin1String("TIPOLINK"), Qt::CaseInsensitive) == 0) {
            texto = TPedidoNotaComplementoFacade::TextoGradeTipoLink(dados->ValueAt(linha, field->Index()).toInt());
        } else if (field->FieldName().compare(QLatin1String("IDLINK"), Qt::CaseInsensitive) == 0
                   && dados->ValueAt(linha, field->Index()).toLongLong() == -1) {
            // A link saved without its company or client shows its product.
            texto = dados->ValueAt(linha, dados->FieldByName(QStringLiteral("FK_PRODUTO"))->Index()).toString();
        }
    };
    dsStateChange();
}

void TFraPedidoNotaComplemento::ToolNavigatorAfterManagerRec(int operation, bool erroTrans)
{
    TfraPadraoBusiness::ToolNavigatorAfterManagerRec(operation, erroTrans);
    // Marks a new link as not yet tied to a company or client; the grid mask relies on this -1.
    if (operation == kxNavNovo && Business())
        Business()->SetFieldAsInteger(TPedidoNotaComplementoLink::idLink, -1);
}

void TFraPedidoNotaComplemento::dsStateChange()
{
    const TDataSetState state = ds->State();
    // The edit panel is enabled only while ds is editing or inserting.
    pnlEdit->setEnabled(state == dsEdit || state == dsInsert);
    ArrumaControles();
}

void TFraPedidoNotaComplemento::ArrumaControles()
{
    // Guards against re-entry: switching the register or calling Localiza can raise data changes
    // that would call back in here.
    if (m_arrumando)
        return;
    m_arrumando = true;
    const int tipo = TPedidoNotaComplementoFacade::TipoDoItem(LabelDBComboBoxTipoLink->currentText());
    // Kinds 2, 4, 6, 8, 11 and 12 are of a client; the others of a company.
    const bool cliente = tipo == 2 || tipo == 4 || tipo == 6 || tipo == 8 || tipo == 11 || tipo == 12;
    EmpresaCliente->SetCaption(cliente ? QStringLiteral("Cliente Saida") : QStringLiteral("Empresa Saida"));
    const QString tabela = cliente ? QStringLiteral("ALLCLIFOR") : QStringLiteral("ALLEMPRESAS");
    // The register is reconfigured only when the kind moves between client and company, so
    // repeated calls for the same side do nothing to the look-up.
    const bool trocaTabela = EmpresaCliente->LocateTable != tabela;
    if (trocaTabela) {
        // The cache holds the other register's columns: closed, it is built
        // again on the next look-up.
        if (EmpresaCliente->GetDataSet())
            EmpresaCliente->GetDataSet()->Close();
        EmpresaCliente->LocateTable = tabela;
        EmpresaCliente->SetLocateKeyField(cliente ? QStringLiteral("PK_CLIFOR") : QStringLiteral("PK_EMPRESAS"));
        EmpresaCliente->SetLocateSearchFields(cliente ? QStringLiteral("NOME") : QStringLiteral("NOMEEMPRESA"));
        EmpresaCliente->SetLocateDisplayField(cliente ? QStringLiteral("NOME") : QStringLiteral("NOMEEMPRESA"));
    }
    LcCodeProduto->setVisible(tipo >= 9 && tipo <= 12);
    ContratoTipo->setVisible(tipo == 13);
    MunicipioCliFor->setVisible(tipo == 14);
    TKxClientDataSet* dados = ds->DataSet();
    // After a switch, the current row's IDLINK is looked up again in the new register so the
    // displayed name matches; this is skipped on a closed or empty dataset.
    if (trocaTabela && dados && dados->Active() && !dados->IsEmpty())
        EmpresaCliente->Localiza();
    m_arrumando = false;
}
