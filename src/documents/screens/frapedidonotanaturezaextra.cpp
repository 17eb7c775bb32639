#include "frapedidonotanaturezaextra.h"

#include "frmdicomplementar.h"
#include "itemframecomum.h"

#include "classeicms.h"
#include "classeicmsaliq.h"
#include "cliforendereco.h"
#include "empresa.h"
#include "formulafiscal.h"
#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "kxtoolnavigator.h"
#include "opernota.h"
#include "pedidonota.h"
#include "pedidonotanaturezaextra.h"

#include <QGridLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frapedidonotanaturezaextra {

using itemframecomum::Busca;

const QString kMascara = QStringLiteral("0,.00");
const TKxDecimal kCem = TKxDecimal::FromInt(100);

TKxDBEdit* Edit(QWidget* pai, QGridLayout* grade, int linha, int coluna, const char* nome, const QString& legenda,
                TKxDataSource* ds, const char* campo)
{
    auto* edit = itemframecomum::Edit(pai, nome, legenda, ds, campo);
    grade->addWidget(edit, linha, coluna);
    return edit;
}

QWidget* Aba(QTabWidget* abas, const char* nome, const QString& titulo, QGridLayout*& grade)
{
    auto* aba = new QWidget;
    aba->setObjectName(QString::fromLatin1(nome));
    grade = new QGridLayout(aba);
    abas->addTab(aba, titulo);
    return aba;
}

} // namespace frapedidonotanaturezaextra

TFraPedidoNotaNaturezaExtra::TFraPedidoNotaNaturezaExtra(QWidget* owner) : TfraPadraoBusiness(owner)
{
    using namespace frapedidonotanaturezaextra;
    setObjectName(QStringLiteral("FraPedidoNotaNaturezaExtra"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    kxdbgItens->Columns() = {coluna(QStringLiteral("FK_CFOP"), QStringLiteral("CFOP"), 80),
                             coluna(QStringLiteral("FK_CFOP"), QString::fromUtf8("Descrição"), 320)};
    kxdbgItens->ColumnsChanged();
    kxdbgItens->OnBeforeMask = [this](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (!field || column.Title != QString::fromUtf8("Descrição"))
            return;
        const QString chave = text.trimmed();
        text.clear();
        if (!chave.isEmpty() && FK_CFOP->LocalizaValor(chave))
            text = FK_CFOP->GetDataSet()->FieldByName(QStringLiteral("DESCRICAO"))->AsString();
    };

    btnDI = new QPushButton(QStringLiteral("Dados da D.I."), this);
    btnDI->setObjectName(QStringLiteral("btnDI"));
    btnDI->setEnabled(false);
    ToolNavigator->addWidget(btnDI);
    connect(btnDI, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            btnDIClick();
        });
    });

    pnlEdit->setFixedHeight(300);
    auto* painel = new QVBoxLayout(pnlEdit);
    pnlNatureza = new QWidget(pnlEdit);
    pnlNatureza->setObjectName(QStringLiteral("pnlNatureza"));
    auto* topo = new QGridLayout(pnlNatureza);
    FK_CFOP = Busca(pnlNatureza, "FK_CFOP", QString::fromUtf8("Natureza de Operação"), ds, "FK_CFOP", "FatCfop",
                    "PK_CFOP", "Descricao");
    topo->addWidget(FK_CFOP, 0, 0, 1, 2);
    LdbVlrContabil = Edit(pnlNatureza, topo, 0, 2, "LdbVlrContabil", QString::fromUtf8("Valor Contábil"), ds,
                          "VLRCONTABIL");
    FK_Macro = Busca(pnlNatureza, "FK_Macro", QStringLiteral("Fórmula Fiscal"), ds, "FK_MACRO", "FatMacro",
                     "Pk_Macro", "Descricao");
    FK_Macro->SetCaption(QString::fromUtf8("Fórmula Fiscal"));
    topo->addWidget(FK_Macro, 1, 0, 1, 2);
    Edit(pnlNatureza, topo, 1, 2, "Ncm", QStringLiteral("NCM"), ds, "NCM");
    auto* cest = Busca(pnlNatureza, "Cest", QStringLiteral("Cest"), ds, "CEST", "CEst", "PK_CEST", "Descricao");
    topo->addWidget(cest, 2, 0);
    Edit(pnlNatureza, topo, 2, 1, "CodANP", QString::fromUtf8("Cód. ANP"), ds, "CODANP");
    Edit(pnlNatureza, topo, 2, 2, "OrigMerc", QStringLiteral("Orig. Merc."), ds, "ORIGMERC");
    FK_PRODUTO = Busca(pnlNatureza, "FK_PRODUTO", QStringLiteral("Produto"), ds, "FK_PRODUTO", "FatProduto",
                       "Pk_Produto", "Descricao");
    FK_PRODUTO->SetLocateWhere(QStringLiteral("PRODATIVO='1' and UsoConsumo = '0'"));
    FK_PRODUTO->AfterSetField = [this](QObject*) { FK_PRODUTOAfterSearch(); };
    topo->addWidget(FK_PRODUTO, 3, 0, 1, 3);
    painel->addWidget(pnlNatureza);

    pgc = new QTabWidget(pnlEdit);
    pgc->setObjectName(QStringLiteral("pgc"));
    painel->addWidget(pgc, 1);
    QGridLayout* grade = nullptr;
    tbsIcms = Aba(pgc, "tbsIcms", QStringLiteral("ICMS"), grade);
    Edit(tbsIcms, grade, 0, 0, "BaseIcms", QStringLiteral("Base"), ds, "BASEICMS");
    Edit(tbsIcms, grade, 0, 1, "VlrIcms", QStringLiteral("Valor"), ds, "VLRICMS");
    Edit(tbsIcms, grade, 0, 2, "IsentoIcms", QStringLiteral("Isento"), ds, "ISENTOICMS");
    Edit(tbsIcms, grade, 0, 3, "OutrosIcms", QStringLiteral("Outros"), ds, "OUTROSICMS");
    EdtAliq = Edit(tbsIcms, grade, 0, 4, "EdtAliq", QStringLiteral("Aliq. %"), ds, "ALIQICMS");
    Edit(tbsIcms, grade, 1, 0, "BaseRedIcms", QStringLiteral("Base"), ds, "BASEREDICMS");
    Edit(tbsIcms, grade, 1, 1, "VlrRedIcms", QStringLiteral("Valor"), ds, "VLRREDICMS");
    Edit(tbsIcms, grade, 2, 0, "BaseSubst", QStringLiteral("Base"), ds, "BASESUBST");
    Edit(tbsIcms, grade, 2, 1, "VlrSubst", QStringLiteral("Valor"), ds, "VLRSUBST");
    Edit(tbsIcms, grade, 2, 2, "AliqIcmsSt", QStringLiteral("Aliq. Icms ST"), ds, "ALIQICMSST");

    tbsIpi = Aba(pgc, "tbsIpi", QStringLiteral("IPI"), grade);
    EdtBaseIpi = Edit(tbsIpi, grade, 0, 0, "EdtBaseIpi", QStringLiteral("Base"), ds, "BASEIPI");
    EdtVlrIpi = Edit(tbsIpi, grade, 0, 1, "EdtVlrIpi", QStringLiteral("Valor"), ds, "VLRIPI");
    Edit(tbsIpi, grade, 0, 2, "IsentoIpi", QStringLiteral("Isento"), ds, "ISENTOIPI");
    Edit(tbsIpi, grade, 0, 3, "OutrosIpi", QStringLiteral("Outros"), ds, "OUTROSIPI");
    EdtAliqIpi = Edit(tbsIpi, grade, 0, 4, "EdtAliqIpi", QStringLiteral("Aliq"), ds, "ALIQIPI");
    EdtAliqIpi->OnExit = [this](QWidget*) { EdtAliqIpiExit(); };

    tbsIss = Aba(pgc, "tbsIss", QStringLiteral("ISS"), grade);
    Edit(tbsIss, grade, 0, 0, "BaseIss", QStringLiteral("Base"), ds, "BASEISS");
    Edit(tbsIss, grade, 0, 1, "VlrIss", QStringLiteral("Valor"), ds, "VLRISS");
    Edit(tbsIss, grade, 0, 2, "VlrIssRetido", QStringLiteral("Retido"), ds, "VLRISSRETIDO");

    tbsPisCofins = Aba(pgc, "tbsPisCofins", QStringLiteral("Pis / Cofins / II"), grade);
    BaseCofins = Edit(tbsPisCofins, grade, 0, 0, "BaseCofins", QStringLiteral("Base"), ds, "BASECOFINS");
    VlrCofins = Edit(tbsPisCofins, grade, 0, 1, "VlrCofins", QStringLiteral("Valor"), ds, "VLRCOFINS");
    Edit(tbsPisCofins, grade, 0, 2, "CstCofins", QStringLiteral("CST COFINS"), ds, "FK_CSTCOFINS")->SetReadOnly(true);
    BasePis = Edit(tbsPisCofins, grade, 1, 0, "BasePis", QStringLiteral("Base"), ds, "BASEPIS");
    VlrPis = Edit(tbsPisCofins, grade, 1, 1, "VlrPis", QStringLiteral("Valor"), ds, "VLRPIS");
    Edit(tbsPisCofins, grade, 1, 2, "CtsPis", QStringLiteral("CST PIS"), ds, "FK_CSTPIS")->SetReadOnly(true);
    Edit(tbsPisCofins, grade, 2, 0, "VlrII", QStringLiteral("Valor I.I."), ds, "VLRII");
    Edit(tbsPisCofins, grade, 2, 1, "BaseII", QStringLiteral("Base I.I."), ds, "BASEII");

    tbsPartilha = Aba(pgc, "tbsPartilha", QStringLiteral("Paritilha ICMS / FCP"), grade);
    EdtBaseDest = Edit(tbsPartilha, grade, 0, 0, "EdtBaseDest", QStringLiteral("Base Dest"), ds, "BASEICMSDEST");
    // The destination rate has a column of its own; the PIS value is edited on its tab.
    EdtAliqIcmsDest = Edit(tbsPartilha, grade, 0, 1, "EdtAliqIcmsDest", QStringLiteral("% ICMS Dest"), ds,
                           "ALIQICMSDEST");
    for (auto [nome, legenda, campo, linha, col] :
         {std::tuple{"AliqIcmsInterna", "% ICMS Interno", "ALIQICMSINTERNA", 0, 2},
          std::tuple{"PercPartilha", "% Partilha", "PERCPARTILHA", 0, 3},
          std::tuple{"VlrPartilhaOrig", "Vlr. Part. Orig.", "VLRPARTILHAORIG", 1, 0},
          std::tuple{"VlrPartilhaDest", "Vlr. Part. Dest.", "VLRPARTILHADEST", 1, 1}}) {
        TKxDBEdit* leitura = Edit(tbsPartilha, grade, linha, col, nome, QString::fromUtf8(legenda), ds, campo);
        leitura->SetReadOnly(true);
        leitura->setStyleSheet(QStringLiteral("background-color: #FFFFE1;"));
    }
    EdtVlrFcp = Edit(tbsPartilha, grade, 2, 0, "EdtVlrFcp", QStringLiteral("Valor FCP"), ds, "VLRFCP");
    EdtPercPobre = Edit(tbsPartilha, grade, 2, 1, "EdtPercPobre", QStringLiteral("% FCP"), ds, "ALIQFCP");
    EdtPercPobre->OnExit = [this](QWidget*) { EdtPercPobreExit(); };

    FK_Macro->OnExit = [this](QWidget*) { FK_MacroExit(); };
    LdbVlrContabil->OnExit = [this](QWidget*) { LdbVlrContabilExit(); };
    ds->OnStateChange = [this](TKxDataSource*) { dsStateChange(); };
    dsStateChange();
}

TFraPedidoNotaNaturezaExtra::~TFraPedidoNotaNaturezaExtra()
{
    ds->OnStateChange = nullptr;
}

void TFraPedidoNotaNaturezaExtra::SetPedidoNota(TPedidoNota* nota)
{
    m_nota = nota;
    SetBusiness(nota ? nota->GetNaturezaExtra() : nullptr, nota ? nota->GetInternalDataSet() : nullptr);
}

void TFraPedidoNotaNaturezaExtra::AfterSetBusiness()
{
    dsStateChange();
}

TPedidoNotaNaturezaExtra* TFraPedidoNotaNaturezaExtra::Naturezas() const
{
    return m_nota ? m_nota->GetNaturezaExtra() : nullptr;
}

void TFraPedidoNotaNaturezaExtra::dsStateChange()
{
    const bool editando = ds->State() == dsEdit || ds->State() == dsInsert;
    for (QWidget* controle : {pnlNatureza, tbsIcms, tbsIpi, tbsIss, static_cast<QWidget*>(btnDI)})
        controle->setEnabled(editando);
    if (editando && FK_Macro->isVisible())
        FK_Macro->setFocus();
}

void TFraPedidoNotaNaturezaExtra::FK_MacroExit()
{
    TPedidoNotaNaturezaExtra* naturezas = Naturezas();
    if (!naturezas || !naturezas->IsEditing() || naturezas->GetFieldAsString(TPedidoNotaNaturezaExtra::FK_MACRO)
                                                     .trimmed()
                                                     .isEmpty())
        return;
    TFormulaFiscal* formula = naturezas->GetFormulaFiscal();
    if (!formula || formula->IsEmpty())
        return;
    const QString ufEmpresa = m_nota->GetEmpresa()->GetFieldAsString(TEmpresa::fk_uf).trimmed();
    TCliForEndereco* endereco = m_nota->GetEndComercial();
    const QString ufEndereco =
        endereco && endereco->Active() && !endereco->IsEmpty()
            ? endereco->GetFieldAsString(TCliForEndereco::fk_uf).trimmed()
            : QString();
    int coluna = ufEmpresa != ufEndereco ? TFormulaFiscal::fk_cfopfora : TFormulaFiscal::fk_cfopest;
    if (ufEndereco == QLatin1String("EX"))
        coluna = TFormulaFiscal::fk_cfopext;
    naturezas->SetFieldAsString(TPedidoNotaNaturezaExtra::Fk_CFOP, formula->GetFieldAsString(coluna));
}

void TFraPedidoNotaNaturezaExtra::LdbVlrContabilExit()
{
    using namespace frapedidonotanaturezaextra;
    TPedidoNotaNaturezaExtra* naturezas = Naturezas();
    if (!naturezas || !naturezas->IsEditing())
        return;
    TOperNota* operacao = m_nota->GetOperNota();
    if (!operacao || operacao->IsEmpty() || !operacao->GetFieldAsBoolean(TOperNota::ConhecimentoTransporte))
        return;
    TFormulaFiscal* formula = naturezas->GetFormulaFiscal();
    if (!formula || formula->IsEmpty())
        return;
    const TKxDecimal base = naturezas->GetFieldAsDecimal(TPedidoNotaNaturezaExtra::VLRCONTABIL);
    naturezas->SetFieldMoney(TPedidoNotaNaturezaExtra::BaseCofins, base);
    naturezas->SetFieldMoney(TPedidoNotaNaturezaExtra::BasePis, base);
    naturezas->SetFieldMoney(TPedidoNotaNaturezaExtra::BASEICMS, base);
    naturezas->SetFieldMoney(TPedidoNotaNaturezaExtra::VlrCofins,
                             RoundByMask(kMascara, (base * formula->GetFieldAsDecimal(TFormulaFiscal::cofins))
                                                       .Dividido(kCem, 10)));
    naturezas->SetFieldMoney(TPedidoNotaNaturezaExtra::VlrPis,
                             RoundByMask(kMascara, (base * formula->GetFieldAsDecimal(TFormulaFiscal::pis))
                                                       .Dividido(kCem, 10)));
    naturezas->SetFieldAsString(TPedidoNotaNaturezaExtra::Fk_CstPis,
                                formula->GetFieldAsString(TFormulaFiscal::Fk_SitTribPis));
    naturezas->SetFieldAsString(TPedidoNotaNaturezaExtra::Fk_CstCofins,
                                formula->GetFieldAsString(TFormulaFiscal::Fk_SitTribCofins));
    TKxDecimal aliquota;
    TCliForEndereco* endereco = m_nota->GetEndComercial();
    if (TClasseIcms* classe = formula->GetClasseIcms(); classe && !classe->IsEmpty() && endereco &&
                                                         !endereco->IsEmpty()) {
        TClasseIcmsAliq* aliquotas = classe->GetAliquotas();
        if (aliquotas->LocateUF(endereco->GetFieldAsString(TCliForEndereco::fk_uf).trimmed()))
            aliquota = aliquotas->GetFieldAsDecimal(TClasseIcmsAliq::aliqicms);
    }
    naturezas->SetFieldDecimal(TPedidoNotaNaturezaExtra::ALIQICMS, aliquota);
    naturezas->SetFieldMoney(TPedidoNotaNaturezaExtra::VLRICMS,
                             RoundByMask(kMascara, (base * aliquota).Dividido(kCem, 10)));
}

void TFraPedidoNotaNaturezaExtra::EdtAliqIpiExit()
{
    TPedidoNotaNaturezaExtra* naturezas = Naturezas();
    if (!naturezas || !naturezas->IsEditing())
        return;
    const TKxDecimal base = naturezas->GetFieldAsDecimal(TPedidoNotaNaturezaExtra::BASEIPI);
    if (base <= TKxDecimal())
        return;
    naturezas->SetFieldMoney(TPedidoNotaNaturezaExtra::VLRIPI,
                             RoundValue((base * naturezas->GetFieldAsDecimal(TPedidoNotaNaturezaExtra::ALIQIPI))
                                            .Dividido(frapedidonotanaturezaextra::kCem, 10)));
}

void TFraPedidoNotaNaturezaExtra::EdtPercPobreExit()
{
    TPedidoNotaNaturezaExtra* naturezas = Naturezas();
    if (!naturezas || !naturezas->IsEditing())
        return;
    const TKxDecimal base = naturezas->GetFieldAsDecimal(TPedidoNotaNaturezaExtra::BaseIcmsDest);
    if (base <= TKxDecimal())
        return;
    naturezas->SetFieldMoney(
        TPedidoNotaNaturezaExtra::VlrFcp,
        RoundByMask(frapedidonotanaturezaextra::kMascara,
                    (base * naturezas->GetFieldAsDecimal(TPedidoNotaNaturezaExtra::AliqFCP))
                        .Dividido(frapedidonotanaturezaextra::kCem, 10)));
}

void TFraPedidoNotaNaturezaExtra::FK_PRODUTOAfterSearch()
{
    TPedidoNotaNaturezaExtra* naturezas = Naturezas();
    if (!naturezas || !naturezas->IsEditing() || !FK_PRODUTO->Encontrado())
        return;
    naturezas->SetFieldAsString(TPedidoNotaNaturezaExtra::DESCRICAOITEM,
                                FK_PRODUTO->FieldByName(QStringLiteral("DESCRICAO"))->AsString());
}

void TFraPedidoNotaNaturezaExtra::btnDIClick()
{
    TFrmDIComplementar dialogo(this);
    dialogo.SetNaturezaExtra(Naturezas());
    dialogo.exec();
}
