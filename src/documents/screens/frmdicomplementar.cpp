#include "frmdicomplementar.h"

#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxdatasource.h"
#include "kxdbcombobox.h"
#include "kxdbedit.h"
#include "kxlocatecode.h"
#include "pedidonotanaturezaextra.h"

#include <QGridLayout>
#include <QPushButton>

namespace frmdicomplementar {

TKxDBEdit* Edit(QWidget* pai, QGridLayout* grade, int linha, int coluna, const char* nome, const QString& legenda,
                TKxDataSource* ds, const char* campo)
{
    auto* edit = new TKxDBEdit(pai);
    edit->setObjectName(QString::fromLatin1(nome));
    edit->SetCaption(legenda);
    edit->SetDataSource(ds);
    edit->SetDataField(QString::fromLatin1(campo));
    grade->addWidget(edit, linha, coluna);
    return edit;
}

TKxLocateCode* Uf(QWidget* pai, const char* nome, const QString& legenda, TKxDataSource* ds, const char* campo)
{
    auto* busca = new TKxLocateCode(pai);
    busca->setObjectName(QString::fromLatin1(nome));
    busca->SetCaption(legenda);
    busca->LocateTable = QStringLiteral("AllUF");
    busca->SetLocateKeyField(QStringLiteral("PK_UF"));
    busca->SetLocateSearchFields(QStringLiteral("Descricao"));
    busca->SetDataSource(ds);
    busca->SetDataField(QString::fromLatin1(campo));
    return busca;
}

} // namespace frmdicomplementar

TFrmDIComplementar::TFrmDIComplementar(QWidget* parent) : QDialog(parent)
{
    using frmdicomplementar::Edit;
    setObjectName(QStringLiteral("FrmDIComplementar"));
    setWindowTitle(QStringLiteral("Dados da DI original"));
    setWindowFlag(Qt::Tool);
    setSizeGripEnabled(true);
    m_ds = new TKxDataSource(this);
    auto* grade = new QGridLayout(this);
    NumDi = Edit(this, grade, 0, 0, "NumDi", QStringLiteral("Num. D.I."), m_ds, "NUMDI");
    DataDI = Edit(this, grade, 0, 1, "DataDI", QStringLiteral("Data de Registro da D.I."), m_ds, "DATADI");
    LocalDesemb = Edit(this, grade, 1, 0, "LocalDesemb", QStringLiteral("Local desembaraço Aduaneiro"), m_ds,
                       "LOCALDESEMB");
    LocalDesemb->SetCaption(QString::fromUtf8("Local desembaraço Aduaneiro"));
    DataDesemb = Edit(this, grade, 1, 1, "DataDesemb", QString::fromUtf8("Data Desembaraço"), m_ds, "DATADESEMB");
    CodExportador = Edit(this, grade, 2, 0, "CodExportador", QString::fromUtf8("Código Exportador"), m_ds,
                         "CODEXPORTADOR");
    UfDesemb = frmdicomplementar::Uf(this, "UfDesemb", QString::fromUtf8("UF Desembaraço"), m_ds, "UFDESEMB");
    grade->addWidget(UfDesemb, 2, 1);
    ViaTransporte = new TKxDBComboBox(this);
    ViaTransporte->setObjectName(QStringLiteral("ViaTransporte"));
    ViaTransporte->SetCaption(QStringLiteral("Via de Transporte"));
    ViaTransporte->SetItems({QString::fromUtf8("1 - Marítima;"), QStringLiteral("2 - Fluvial;"),
                             QStringLiteral("3 - Lacustre;"), QString::fromUtf8("4 - Aérea;"),
                             QStringLiteral("5 - Postal"), QString::fromUtf8("6 - Ferroviária;"),
                             QString::fromUtf8("7 - Rodoviária;"), QString::fromUtf8("8 - Conduto / Rede Transmissão;"),
                             QString::fromUtf8("9 - Meios Próprios;"), QString::fromUtf8("10 - Entrada / Saída ficta.")});
    ViaTransporte->SetItemsKey({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
                                QStringLiteral("9"), QStringLiteral("10")});
    ViaTransporte->SetDataSource(m_ds);
    ViaTransporte->SetDataField(QStringLiteral("VIATRANSPORTE"));
    grade->addWidget(ViaTransporte, 3, 0);
    FormaImport = new TKxDBComboBox(this);
    FormaImport->setObjectName(QStringLiteral("FormaImport"));
    FormaImport->SetCaption(QString::fromUtf8("Forma de Importação"));
    FormaImport->SetItems({QStringLiteral("1 - Por Conta Propria"), QStringLiteral("2 - Por Conta e Ordem"),
                           QStringLiteral("3 - Por Encomenda")});
    FormaImport->SetItemsKey({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    FormaImport->SetDataSource(m_ds);
    FormaImport->SetDataField(QStringLiteral("FORMAIMPORT"));
    grade->addWidget(FormaImport, 3, 1);
    VlrAdicionalMarinha = Edit(this, grade, 4, 0, "VlrAdicionalMarinha", QStringLiteral("Valor Adic. Marinha Merc."),
                               m_ds, "VLRADICIONALMARINHA");
    // The acquirer's columns as the extra nature names them.
    CnpjAdquinte = Edit(this, grade, 5, 0, "CnpjAdquinte", QStringLiteral("CNPJ Adquirente"), m_ds, "CNPJADQUINTE");
    UfAdquinte = frmdicomplementar::Uf(this, "UfAdquinte", QStringLiteral("UF Adquirente"), m_ds, "UFADQUINTE");
    grade->addWidget(UfAdquinte, 5, 1);
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), this);
    fechar->setObjectName(QStringLiteral("btnFechar"));
    grade->addWidget(fechar, 6, 1);
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
}

TFrmDIComplementar::~TFrmDIComplementar()
{
    m_ds->SetDataSet(nullptr);
}

void TFrmDIComplementar::SetNaturezaExtra(TPedidoNotaNaturezaExtra* naturezaExtra)
{
    m_ds->SetDataSet(naturezaExtra ? naturezaExtra->GetInternalDataSet() : nullptr);
}
