#include "frmpedidonotacomplemento.h"

#include "frapedidonotacomplemento.h"

#include "pedidonotacomplemento.h"
#include "pedidonotacomplementofacade.h"
#include "pedidonotacomplementolink.h"

#include "kxdatasource.h"
#include "kxdbcheckbox.h"
#include "kxdbcombobox.h"
#include "kxdbedit.h"
#include "kxexception.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "lookupform.h"

#include <QGridLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frmpedidonotacomplemento {

TKxLocateCode* Busca(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& rotulo, const QString& tabela,
                     const QString& chave, const QString& busca, const char* campo, const QString& onde = {})
{
    auto* lc = new TKxLocateCode(pai);
    lc->setObjectName(QString::fromLatin1(nome));
    lc->SetCaption(rotulo);
    lc->LocateTable = tabela;
    lc->SetLocateKeyField(chave);
    lc->SetLocateSearchFields(busca);
    lc->SetLocateDisplayField(busca);
    if (!onde.isEmpty())
        lc->SetLocateWhere(onde);
    lc->SetDataSource(ds);
    lc->SetDataField(QString::fromLatin1(campo));
    return lc;
}

TKxDbCheckBox* Caixa(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& rotulo, const char* campo)
{
    auto* caixa = new TKxDbCheckBox(pai);
    caixa->setObjectName(QString::fromLatin1(nome));
    caixa->setText(rotulo);
    caixa->SetValueChecked(QStringLiteral("1"));
    caixa->SetValueUnchecked(QStringLiteral("0"));
    caixa->SetDataSource(ds);
    caixa->SetDataField(QString::fromLatin1(campo));
    return caixa;
}

} // namespace frmpedidonotacomplemento

TFrmPedidoNotaComplemento::TFrmPedidoNotaComplemento(QWidget* parent)
    : TfrmPadraoBusiness(parent), m_complemento(new TPedidoNotaComplemento(this))
{
    using namespace frmpedidonotacomplemento;
    setObjectName(QStringLiteral("FrmPedidoNotaComplemento"));
    SetCaption(QStringLiteral("Complemento de Notas/Pedidos"));
    LookUpForm->ReturnFromField = QString::fromUtf8("código");
    LookUpForm->SetSQL({TPedidoNotaComplementoFacade::SqlPesquisa().Sql});

    auto* pagina = new QVBoxLayout(KxPagDados);
    pnlDados = new QWidget(KxPagDados);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    auto* grade = new QGridLayout(pnlDados);
    grade->setContentsMargins(8, 20, 8, 4);
    grade->setVerticalSpacing(18);
    LabelDBEdit1 = new TKxDBEdit(pnlDados);
    LabelDBEdit1->setObjectName(QStringLiteral("LabelDBEdit1"));
    LabelDBEdit1->SetCaption(QString::fromUtf8("Descrição"));
    LabelDBEdit1->SetDataSource(DS);
    LabelDBEdit1->SetDataField(QStringLiteral("descricao"));
    FK_SERIENOTA = Busca(pnlDados, DS, "FK_SERIENOTA", QString::fromUtf8("Série da nota"), QStringLiteral("FATSERIENOTA"),
                         QStringLiteral("PK_SERIENOTA"), QStringLiteral("DESCRICAO"), "fk_serieNota");
    FK_CONDPAGTO = Busca(pnlDados, DS, "FK_CONDPAGTO", QString::fromUtf8("Condição de pagamento"),
                         QStringLiteral("FATCONDPAGTO"), QStringLiteral("PK_CONDPAGTO"), QStringLiteral("DESCRICAO"),
                         "fk_condPagto");
    FK_OPERNOTAFINALIDADE = Busca(pnlDados, DS, "FK_OPERNOTAFINALIDADE", QString::fromUtf8("Operação da nota"),
                                  QStringLiteral("FATOPERNOTA"), QStringLiteral("PK_OPERNOTA"),
                                  QStringLiteral("DESCRICAO"), "fk_operNotaFinalidade");
    FK_MACRO = Busca(pnlDados, DS, "FK_MACRO", QString::fromUtf8("Fórmula fiscal para produtos (Pessoa jurídica)"),
                     QStringLiteral("FATMACRO"), QStringLiteral("PK_MACRO"), QStringLiteral("DESCRICAO"), "fk_macro");
    KxLocateCode3 = Busca(pnlDados, DS, "KxLocateCode3",
                          QString::fromUtf8("Fórmula fiscal para produtos (Pessoa física)"), QStringLiteral("FATMACRO"),
                          QStringLiteral("PK_MACRO"), QStringLiteral("DESCRICAO"), "fk_macroPesFisica");
    KxLocateCode2 = Busca(pnlDados, DS, "KxLocateCode2",
                          QString::fromUtf8("Fórmula fiscal para serviços (Pessoa jurídica)"),
                          QStringLiteral("FATMACRO"), QStringLiteral("PK_MACRO"), QStringLiteral("DESCRICAO"),
                          "fk_macroServico");
    KxLocateCode2->setVisible(false);
    KxLocateCode1 = Busca(pnlDados, DS, "KxLocateCode1", QString::fromUtf8("Operação física"),
                          QStringLiteral("FATOPERFISICA"), QStringLiteral("PK_OPERFISICA"), QStringLiteral("DESCRICAO"),
                          "fk_operFisica");
    FK_TRANSP = Busca(pnlDados, DS, "FK_TRANSP", QStringLiteral("Transportadora"), QStringLiteral("AllCliFor"),
                      QStringLiteral("PK_CLIFOR"), QStringLiteral("NOME"), "fk_transp",
                      QStringLiteral("Transportadora = '1'"));
    ldbFk_ClasFiscal = Busca(pnlDados, DS, "ldbFk_ClasFiscal", QString::fromUtf8("Classificação Fiscal"),
                             QStringLiteral("FatClasFiscal"), QStringLiteral("PK_CLASFISCAL"),
                             QStringLiteral("DESCRICAO"), "fk_clasfiscal");
    DesdobrIPI = new TKxDBComboBox(pnlDados);
    DesdobrIPI->setObjectName(QStringLiteral("DesdobrIPI"));
    DesdobrIPI->SetCaption(QStringLiteral("Desdobramento de IPI"));
    DesdobrIPI->SetItems({QStringLiteral("1 - IPI DISTRIBUIDO NAS PARCELAS"), QStringLiteral("2 - IPI EM PARCELA SEPARADA"),
                          QString::fromUtf8("3 - IPI ADICIONADO SOMENTE NA 1º PARCELA")});
    DesdobrIPI->SetItemsKey({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    DesdobrIPI->SetDataSource(DS);
    DesdobrIPI->SetDataField(QStringLiteral("desdobramentoIpi"));
    LabelDbCheckBox1 = Caixa(pnlDados, DS, "LabelDbCheckBox1", QStringLiteral("Padrão para Import. XML"), "Padrao");
    LabelDbCheckBox2 = Caixa(pnlDados, DS, "LabelDbCheckBox2", QStringLiteral("Ativo"), "ativo");

    grade->addWidget(LabelDBEdit1, 0, 0, 1, 2);
    grade->addWidget(LabelDbCheckBox2, 0, 2);
    grade->addWidget(LabelDbCheckBox1, 0, 3);
    grade->addWidget(FK_SERIENOTA, 1, 0, 1, 2);
    grade->addWidget(FK_CONDPAGTO, 1, 2, 1, 2);
    grade->addWidget(FK_OPERNOTAFINALIDADE, 2, 0, 1, 2);
    grade->addWidget(KxLocateCode1, 2, 2, 1, 2);
    // A formula's code has up to ten characters, letters among them.
    for (TKxLocateCode* formula : {FK_MACRO, KxLocateCode3})
        formula->setMinimumWidth(formula->fontMetrics().horizontalAdvance(QString(10, QLatin1Char('W'))) + 8);
    grade->addWidget(FK_MACRO, 3, 0, 1, 2);
    grade->addWidget(KxLocateCode3, 3, 2, 1, 2);
    grade->addWidget(FK_TRANSP, 4, 0, 1, 2);
    grade->addWidget(ldbFk_ClasFiscal, 4, 2, 1, 2);
    grade->addWidget(DesdobrIPI, 5, 0, 1, 2);
    grade->addWidget(KxLocateCode2, 5, 2, 1, 2);
    grade->setColumnStretch(1, 1);
    grade->setColumnStretch(3, 1);
    pagina->addWidget(pnlDados);

    pgcLinks = new QTabWidget(KxPagDados);
    pgcLinks->setObjectName(QStringLiteral("pgcLinks"));
    tbsItens = new QWidget;
    tbsItens->setObjectName(QStringLiteral("tbsItens"));
    auto* links = new QVBoxLayout(tbsItens);
    links->setContentsMargins(2, 2, 2, 2);
    FraLinks = new TFraPedidoNotaComplemento(tbsItens);
    links->addWidget(FraLinks);
    pgcLinks->addTab(tbsItens, QStringLiteral("Links"));
    pagina->addWidget(pgcLinks, 1);

    FK_MACRO->BeforeSearch = [this](QObject*) { FK_MACROBeforeSearch(); };
    KxLocateCode3->BeforeSearch = [this](QObject*) { KxLocateCode3BeforeSearch(); };
    DS->OnStateChange = [this](TKxDataSource*) { DSStateChange(); };
    DSStateChange();
}

TFrmPedidoNotaComplemento::~TFrmPedidoNotaComplemento()
{
    DS->OnStateChange = nullptr;
}

void TFrmPedidoNotaComplemento::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    SetBusiness(m_complemento);
    FraLinks->SetComplementoLink(m_complemento->GetPedidoNotaComplementoLink(), BusinessDataSet());
    pgcLinks->setCurrentIndex(0);
}

void TFrmPedidoNotaComplemento::FormActivate()
{
    TfrmPadraoBusiness::FormActivate();
    KxProtege([&] {
        if (LookUpForm->Form())
            LookUpForm->RefreshSearch();
    });
}

int TFrmPedidoNotaComplemento::OperacaoDigitada() const
{
    bool ok = false;
    const int operacao = FK_OPERNOTAFINALIDADE->text().trimmed().toInt(&ok);
    return ok ? operacao : 0;
}

void TFrmPedidoNotaComplemento::FK_MACROBeforeSearch()
{
    FK_MACRO->SetLocateWhere(TPedidoNotaComplementoFacade::CondicaoFormula(OperacaoDigitada(), false));
}

void TFrmPedidoNotaComplemento::KxLocateCode3BeforeSearch()
{
    KxLocateCode3->SetLocateWhere(TPedidoNotaComplementoFacade::CondicaoFormula(OperacaoDigitada(), true));
}

void TFrmPedidoNotaComplemento::DSStateChange()
{
    const TDataSetState state = DS->State();
    const bool editando = state == dsEdit || state == dsInsert;
    pnlDados->setEnabled(editando);
    if (editando && isVisible())
        FK_SERIENOTA->setFocus();
}
