/*
 * Builds the import-data tab of the incoming note. Header fields are bound to ds and tax fields to
 * dsImpTot; Grupo gathers them into captioned boxes, and everything is laid out on a six-column
 * grid. The tax groups are disabled, the product and general totals are read-only, and the D.I.
 * number is created but hidden. The constructor does all the work, and the members give the owning
 * screen access to the controls.
 */
#include "franotaentradaimportacao.h"

#include "kxdbcombobox.h"
#include "kxdbedit.h"
#include "telasdocumento.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>

namespace franotaentradaimportacao {

// Moves each field into a new group box with the given name and caption and lines the fields up in
// one row. Fields created with another parent are reparented here.
QGroupBox* Grupo(QWidget* pai, const char* nome, const QString& legenda, std::initializer_list<QWidget*> campos)
{
    auto* grupo = new QGroupBox(legenda, pai);
    grupo->setObjectName(QString::fromLatin1(nome));
    auto* layout = new QHBoxLayout(grupo);
    for (QWidget* campo : campos) {
        campo->setParent(grupo);
        layout->addWidget(campo);
    }
    return grupo;
}

} // namespace franotaentradaimportacao

TfraNotaEntradaImportacao::TfraNotaEntradaImportacao(TKxDataSource* ds, TKxDataSource* dsImpTot, QWidget* parent)
    : QWidget(parent)
{
    using franotaentradaimportacao::Grupo;
    using telasdocumento::Edit;
    setObjectName(QStringLiteral("fraDadosImport"));
    // Edits are created with this widget as parent; the ones passed to Grupo then move into their
    // group.
    PESOLIQUIDO = Edit(this, "PESOLIQUIDOImp", QStringLiteral("Peso Líquido"), ds, "PESOLIQUIDO");
    PESOBRUTO = Edit(this, "PESOBRUTOImp", QStringLiteral("Peso Bruto"), ds, "PESOBRUTO");
    TipoFrete = telasdocumento::Combo(this, "TipoFreteImp", QStringLiteral("Tipo Frete"), ds, "TIPOFRETE",
                                      {QStringLiteral("1 - REMETENTE"), QStringLiteral("2 - DESTINATÁRIO")});
    VLRSEGURO = Edit(this, "VLRSEGUROImp", QStringLiteral("Valor Seguro"), ds, "VLRSEGURO");
    VLRFRETE = Edit(this, "VLRFRETEImp", QStringLiteral("Valor Frete"), ds, "VLRFRETE");
    VLROUTRASDESP = Edit(this, "VLROUTRASDESPImp", QStringLiteral("Outras Despesas"), ds, "VLROUTRASDESP");
    grCaracteristicas =
        Grupo(this, "grCaracteristicasImp", QStringLiteral(" Características "),
              {Edit(this, "CARACESPECIEImp", QStringLiteral("Espécie"), ds, "CARACESPECIE"),
               Edit(this, "CARACPLACAImp", QStringLiteral("Placa"), ds, "CARACPLACA"),
               Edit(this, "CARACMARCAImp", QStringLiteral("Marca"), ds, "CARACMARCA"),
               Edit(this, "CARACNUMEROImp", QStringLiteral("Número"), ds, "CARACNUMERO"),
               Edit(this, "CARACVOLUMESImp", QStringLiteral("Volumes"), ds, "CARACVOLUMES")});
    // The taxes are the tax totals' own: shown, never typed here.
    grRedIcms = Grupo(this, "grRedIcms", QStringLiteral(" Redução ICMS "),
                      {Edit(this, "BASEREDICMS", QStringLiteral("Base"), dsImpTot, "BASEREDICMS"),
                       Edit(this, "VLRREDICMS", QStringLiteral("Valor"), dsImpTot, "VLRREDICMS")});
    BASEICMS = Edit(this, "BASEICMSImp", QStringLiteral("Base"), dsImpTot, "BASEICMS");
    VLRICMS = Edit(this, "VLRICMSImp", QStringLiteral("Valor"), dsImpTot, "VLRICMS");
    // BASEICMS and VLRICMS are kept as members; the exempt field exists only inside the group.
    grIcms = Grupo(this, "grIcms", QStringLiteral(" ICMS "),
                   {BASEICMS, VLRICMS, Edit(this, "ISENTOICMSImp", QStringLiteral("Isento"), dsImpTot, "ISENTOICMS")});
    grIpi = Grupo(this, "grIpi", QStringLiteral(" IPI "),
                  {Edit(this, "BASEIPIImp", QStringLiteral("Base"), dsImpTot, "BASEIPI"),
                   Edit(this, "VLRIPIImp", QStringLiteral("Valor"), dsImpTot, "VLRIPI")});
    grCofins = Grupo(this, "grCofins", QStringLiteral(" COFINS* "),
                     {Edit(this, "BASECOFINSImp", QStringLiteral("Base"), dsImpTot, "BASECOFINS"),
                      Edit(this, "VLRCOFINSImp", QStringLiteral("Valor"), dsImpTot, "VLRCOFINS")});
    grPis = Grupo(this, "grPis", QStringLiteral(" PIS* "),
                  {Edit(this, "BASEPISImp", QStringLiteral("Base"), dsImpTot, "BASEPIS"),
                   Edit(this, "VLRPISImp", QStringLiteral("Valor"), dsImpTot, "VLRPIS")});
    // Disabling a group box disables every field in it, including those not kept as members.
    for (QGroupBox* grupo : {grRedIcms, grIcms, grIpi, grCofins, grPis})
        grupo->setEnabled(false);
    TOTALPRODUTO = Edit(this, "TOTALPRODUTOImp", QStringLiteral("Total Produto"), ds, "TOTALPRODUTO");
    TOTALGERAL = Edit(this, "TOTALGERALImp", QStringLiteral("Total Geral"), ds, "TOTALGERAL");
    // Read-only but left enabled, unlike the tax groups.
    TOTALPRODUTO->setReadOnly(true);
    TOTALGERAL->setReadOnly(true);
    TXSISCOMEX = Edit(this, "TXSISCOMEXImp", QStringLiteral("Tx Siscomex"), ds, "TXSISCOMEX");
    // VLRII and BASEII come from the tax totals; the other customs values here come from the
    // header.
    VLRII = Edit(this, "VLRIIImp", QStringLiteral("Valor I.I."), dsImpTot, "VLRII");
    DESPADU = Edit(this, "DESPADUImp", QStringLiteral("Desp. Aduaneira"), ds, "DESPADU");
    BASEII = Edit(this, "BASEIIImp", QStringLiteral("Base I.I."), dsImpTot, "BASEII");
    IOFII = Edit(this, "IOFIIImp", QStringLiteral("IOF"), ds, "IOFII");
    NUMERODI = Edit(this, "NUMERODIImp", QStringLiteral("Número da D.I. Desabilidado"), ds, "NUMERODI");
    // Bound and placed in the grid but hidden, so it takes no space and cannot be typed in.
    NUMERODI->hide();

    // Row 0 holds six header values and row 1 the characteristics across all six columns. Rows 2
    // and 3 hold the tax groups at two columns each, with ICMS taking four. Rows 4 and 5 hold the
    // totals and customs values.
    auto* grade = new QGridLayout(this);
    grade->setContentsMargins(4, 4, 4, 4);
    grade->addWidget(PESOLIQUIDO, 0, 0);
    grade->addWidget(PESOBRUTO, 0, 1);
    grade->addWidget(TipoFrete, 0, 2);
    grade->addWidget(VLRSEGURO, 0, 3);
    grade->addWidget(VLRFRETE, 0, 4);
    grade->addWidget(VLROUTRASDESP, 0, 5);
    grade->addWidget(grCaracteristicas, 1, 0, 1, 6);
    grade->addWidget(grRedIcms, 2, 0, 1, 2);
    grade->addWidget(grIcms, 2, 2, 1, 4);
    grade->addWidget(grIpi, 3, 0, 1, 2);
    grade->addWidget(grCofins, 3, 2, 1, 2);
    grade->addWidget(grPis, 3, 4, 1, 2);
    grade->addWidget(TOTALPRODUTO, 4, 0);
    grade->addWidget(TOTALGERAL, 4, 1);
    grade->addWidget(TXSISCOMEX, 4, 2);
    grade->addWidget(VLRII, 4, 3);
    grade->addWidget(DESPADU, 4, 4);
    grade->addWidget(BASEII, 4, 5);
    grade->addWidget(IOFII, 5, 0);
    grade->addWidget(NUMERODI, 5, 1);
}

// The fields and groups are children of this widget, and Qt deletes them with it.
TfraNotaEntradaImportacao::~TfraNotaEntradaImportacao() = default;
