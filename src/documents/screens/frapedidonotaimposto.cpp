#include "frapedidonotaimposto.h"

#include "itempedidonota.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbcombobox.h"
#include "kxdbedit.h"
#include "pedidonotaimposto.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace frapedidonotaimposto {

struct TCampo {
    const char* legenda;
    const char* campo;
    bool doItem;
};

// The group box of one tax: its fields, read-only unless told.
QGroupBox* Grupo(QWidget* pai, const QString& titulo, const std::initializer_list<TCampo>& campos,
                 TKxDataSource* dsImposto, TKxDataSource* dsItem, QList<QWidget*>& doItem)
{
    auto* grupo = new QGroupBox(titulo, pai);
    auto* grade = new QGridLayout(grupo);
    grade->setContentsMargins(6, 20, 6, 6);
    int coluna = 0;
    for (const TCampo& campo : campos) {
        auto* edit = new TKxDBEdit(grupo);
        edit->setObjectName(QString::fromLatin1(campo.campo));
        edit->SetCaption(QString::fromUtf8(campo.legenda));
        edit->SetDataSource(campo.doItem ? dsItem : dsImposto);
        edit->SetDataField(QString::fromLatin1(campo.campo));
        edit->SetReadOnly(true);
        grade->addWidget(edit, coluna / 4, coluna % 4);
        ++coluna;
        if (campo.doItem)
            doItem << edit;
    }
    return grupo;
}

} // namespace frapedidonotaimposto

TfraPedidoNotaImposto::TfraPedidoNotaImposto(QWidget* owner) : QFrame(owner)
{
    using frapedidonotaimposto::Grupo;
    setObjectName(QStringLiteral("fraPedidoNotaImposto"));
    m_dsImposto = new TKxDataSource(this);
    m_dsImposto->setObjectName(QStringLiteral("dsImposto"));
    m_dsItem = new TKxDataSource(this);
    m_dsItem->setObjectName(QStringLiteral("dsItem"));
    m_dsItem->OnStateChange = [this](TKxDataSource*) { DsItemStateChange(); };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pgcImpostos = new QTabWidget(this);
    pgcImpostos->setObjectName(QStringLiteral("pgcImpostos"));
    layout->addWidget(pgcImpostos);

    tbsIcms = new QWidget;
    tbsIcms->setObjectName(QStringLiteral("tbsIcms"));
    auto* icms = new QGridLayout(tbsIcms);
    icms->addWidget(Grupo(tbsIcms, QStringLiteral(" ICMS "),
                          {{"Base", "BASEICMS", false},
                           {"Valor", "VLRICMS", false},
                           {"Isento", "ISENTOICMS", false},
                           {"Outros", "OUTROSICMS", false},
                           {"CST ICMS", "SITTRIBUTARIA", true},
                           {"CFOP", "FK_CFOP", true},
                           {"Vlr. Desonerado", "VLRICMSDESON", false},
                           {"Vlr. Diferimento", "VLRDIF", false}},
                          m_dsImposto, m_dsItem, ControlesItem),
                    0, 0, 1, 2);
    icms->addWidget(Grupo(tbsIcms, QString::fromUtf8(" Redução ICMS "),
                          {{"Base", "BASEREDICMS", false}, {"Valor", "VLRREDICMS", false}}, m_dsImposto, m_dsItem,
                          ControlesItem),
                    1, 0);
    icms->addWidget(Grupo(tbsIcms, QStringLiteral(" Repasse ICMS "), {{"Valor", "VLRREPASSEICMS", false}},
                          m_dsImposto, m_dsItem, ControlesItem),
                    1, 1);
    icms->addWidget(Grupo(tbsIcms, QString::fromUtf8(" Subst.Tributária"),
                          {{"Base", "BASESUBST", false},
                           {"Valor", "VLRSUBST", false},
                           {"Base Retida", "BASEICMSSTRET", false},
                           {"Valor Retido", "VLRICMSSTRET", false},
                           {"PSTA", "PST", true}},
                          m_dsImposto, m_dsItem, ControlesItem),
                    2, 0, 1, 2);
    auto* fabrica = new QWidget(tbsIcms);
    auto* linhaFabrica = new QHBoxLayout(fabrica);
    INDPRODESCALA = new TKxDBComboBox(fabrica);
    INDPRODESCALA->setObjectName(QStringLiteral("INDPRODESCALA"));
    INDPRODESCALA->SetCaption(QString::fromUtf8("Produção em Escala"));
    INDPRODESCALA->SetItems({QStringLiteral("Sim"), QString::fromUtf8("Não")});
    INDPRODESCALA->SetItemsKey({QStringLiteral("S"), QStringLiteral("N")});
    INDPRODESCALA->SetDataSource(m_dsImposto);
    INDPRODESCALA->SetDataField(QStringLiteral("INDPRODESCALA"));
    CNPJFAB = new TKxDBEdit(fabrica);
    CNPJFAB->setObjectName(QStringLiteral("CNPJFAB"));
    CNPJFAB->SetCaption(QStringLiteral("CNPJ Fabricante"));
    CNPJFAB->SetDataSource(m_dsImposto);
    CNPJFAB->SetDataField(QStringLiteral("CNPJFAB"));
    CODBENEFUF = new TKxDBEdit(fabrica);
    CODBENEFUF->setObjectName(QStringLiteral("CODBENEFUF"));
    CODBENEFUF->SetCaption(QString::fromUtf8("Cód Benef. UF"));
    CODBENEFUF->SetDataSource(m_dsImposto);
    CODBENEFUF->SetDataField(QStringLiteral("CODBENEFUF"));
    auto* cest = new TKxDBEdit(fabrica);
    cest->setObjectName(QStringLiteral("CEST"));
    cest->SetCaption(QStringLiteral("CEST"));
    cest->SetDataSource(m_dsItem);
    cest->SetDataField(QStringLiteral("CEST"));
    cest->SetReadOnly(true);
    for (QWidget* controle : std::initializer_list<QWidget*>{INDPRODESCALA, CNPJFAB, CODBENEFUF, cest}) {
        linhaFabrica->addWidget(controle);
        ControlesItem << controle;
    }
    icms->addWidget(fabrica, 3, 0, 1, 2);
    lblAvisoIcms = new QLabel(
        QString::fromUtf8("* A Base do ICMS será transportada p/o campo \"Outros\" durante a Liberação Fiscal (N)."),
        tbsIcms);
    lblAvisoIcms->setObjectName(QStringLiteral("lblAvisoIcms"));
    icms->addWidget(lblAvisoIcms, 4, 0, 1, 2);
    pgcImpostos->addTab(tbsIcms, QStringLiteral("ICMS"));

    tbsIpi = new QWidget;
    tbsIpi->setObjectName(QStringLiteral("tbsIpi"));
    auto* ipi = new QVBoxLayout(tbsIpi);
    ipi->addWidget(Grupo(tbsIpi, QStringLiteral(" IPI "),
                         {{"Base", "BASEIPI", false},
                          {"Valor", "VLRIPI", false},
                          {"Isento", "ISENTOIPI", false},
                          {"Outros", "OUTROSIPI", false},
                          {"CST IPI", "FK_CSTIPI", true}},
                         m_dsImposto, m_dsItem, ControlesItem));
    ipi->addWidget(Grupo(tbsIpi, QStringLiteral(" IPI FRETE "),
                         {{"Base", "BASEIPIFRETE", false}, {"Valor", "VLRIPIFRETE", false}}, m_dsImposto, m_dsItem,
                         ControlesItem));
    lblAvisoIpi = new QLabel(QString::fromUtf8("* A Base IPI +  Valor IPI serão transportados p/o campo \"Outros\" "
                                               "durante a Liberação Fiscal (N)."),
                             tbsIpi);
    lblAvisoIpi->setObjectName(QStringLiteral("lblAvisoIpi"));
    ipi->addWidget(lblAvisoIpi);
    ipi->addStretch(1);
    pgcImpostos->addTab(tbsIpi, QStringLiteral("IPI"));

    tbsOutros = new QWidget;
    tbsOutros->setObjectName(QStringLiteral("tbsOutros"));
    auto* outros = new QVBoxLayout(tbsOutros);
    outros->addWidget(Grupo(tbsOutros, QStringLiteral(" IR "), {{"Base", "BASEIR", false}, {"Valor", "VLRIR", false}},
                            m_dsImposto, m_dsItem, ControlesItem));
    outros->addWidget(Grupo(tbsOutros, QStringLiteral(" INSS"),
                            {{"Base", "BASEINSS", false}, {"Valor", "VLRINSS", false}}, m_dsImposto, m_dsItem,
                            ControlesItem));
    outros->addWidget(Grupo(tbsOutros, QStringLiteral(" ISS "),
                            {{"Base", "BASEISS", false}, {"Valor", "VLRISS", false}, {"Retido", "VLRISSRETIDO", false}},
                            m_dsImposto, m_dsItem, ControlesItem));
    VlrDeducaoIss = new TKxDBEdit(tbsOutros);
    VlrDeducaoIss->setObjectName(QStringLiteral("VlrDeducaoIss"));
    VlrDeducaoIss->SetCaption(QString::fromUtf8("Dedução"));
    VlrDeducaoIss->SetDataSource(m_dsItem);
    VlrDeducaoIss->SetDataField(QStringLiteral("VLRDEDUCAOISS"));
    ControlesItem << VlrDeducaoIss;
    outros->addWidget(VlrDeducaoIss);
    outros->addStretch(1);
    pgcImpostos->addTab(tbsOutros, QStringLiteral("Outros"));

    tbsRetencao = new QWidget;
    tbsRetencao->setObjectName(QStringLiteral("tbsRetencao"));
    auto* retencao = new QVBoxLayout(tbsRetencao);
    retencao->addWidget(Grupo(tbsRetencao, QStringLiteral(" COFINS* "),
                              {{"Base", "BASECOFINS", false}, {"Valor", "VLRCOFINS", false}, {"CST COFINS", "FK_CSTCOFINS", true}},
                              m_dsImposto, m_dsItem, ControlesItem));
    retencao->addWidget(Grupo(tbsRetencao, QStringLiteral(" CSLL*  "),
                              {{"Base", "BASECSLL", false}, {"Valor", "VLRCSLL", false}}, m_dsImposto, m_dsItem,
                              ControlesItem));
    retencao->addWidget(Grupo(tbsRetencao, QStringLiteral(" PIS* "),
                              {{"Base", "BASEPIS", false}, {"Valor", "VLRPIS", false}, {"CST PIS", "FK_CSTPIS", true}},
                              m_dsImposto, m_dsItem, ControlesItem));
    retencao->addWidget(new QLabel(QString::fromUtf8("* Os valores de PIS, COFINS e CSLL são estimados, e podem sofrer "
                                                     "alterações no momento do faturamento."),
                                   tbsRetencao));
    pgcImpostos->addTab(tbsRetencao, QString::fromUtf8("Retenção"));

    tbsPartilha = new QWidget;
    tbsPartilha->setObjectName(QStringLiteral("tbsPartilha"));
    auto* partilha = new QVBoxLayout(tbsPartilha);
    partilha->addWidget(Grupo(tbsPartilha, QStringLiteral("Partilha ICMS / FCP"),
                              {{"Base Dest", "VLRBASEICMSDEST", false},
                               {"Vlr. ICMS Dest", "VLRICMSDEST", false},
                               {"Vlr. Part. Orig.", "VLRPARTILHAORIG", false},
                               {"Vlr. Part. Dest.", "VLRPARTILHADEST", false},
                               {"Valor FCP", "VLRFUNDOPOBREZA", false},
                               {"Valor FCP ST", "VLRFUNDOPOBREZAST", false}},
                              m_dsImposto, m_dsItem, ControlesItem));
    partilha->addStretch(1);
    pgcImpostos->addTab(tbsPartilha, QStringLiteral("Partilha ICMS / FCP"));

    pgcImpostos->setCurrentIndex(0);
    MostraAvisosLiberacao(false);
    // The item's fields keep their room while hidden: the tabs need the same
    // height with or without an item, however late the item comes.
    for (QWidget* controle : ControlesItem) {
        QSizePolicy politica = controle->sizePolicy();
        politica.setRetainSizeWhenHidden(true);
        controle->setSizePolicy(politica);
        controle->setVisible(false);
    }
}

TfraPedidoNotaImposto::~TfraPedidoNotaImposto()
{
    m_dsItem->OnStateChange = nullptr;
}

void TfraPedidoNotaImposto::SetImposto(TPedidoNotaImposto* imposto)
{
    m_dsImposto->SetDataSet(imposto ? imposto->GetInternalDataSet() : nullptr);
}

void TfraPedidoNotaImposto::SetItem(TItemPedidoNota* item)
{
    m_item = item;
    m_dsItem->SetDataSet(item ? item->GetInternalDataSet() : nullptr);
    for (QWidget* controle : ControlesItem)
        controle->setVisible(item != nullptr);
    DsItemStateChange();
}

void TfraPedidoNotaImposto::MostraAvisosLiberacao(bool mostra)
{
    lblAvisoIcms->setVisible(mostra);
    lblAvisoIpi->setVisible(mostra);
}

void TfraPedidoNotaImposto::DsItemStateChange()
{
    if (!m_item)
        return;
    const TDataSetState estado = m_dsItem->State();
    pgcImpostos->setTabEnabled(pgcImpostos->indexOf(tbsIpi), estado == dsEdit || estado == dsInsert);
}
