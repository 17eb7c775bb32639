#include "frmcartacorrecaon.h"

#include "fracartacorrecaoitem.h"

#include "cartacorrecao.h"
#include "cartacorrecaoitem.h"
#include "cartafacade.h"

#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxedit.h"
#include "kxlocatecode.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"

#include <QGroupBox>
#include <QGridLayout>
#include <QVBoxLayout>

TFrmCartaCorrecaoN::TFrmCartaCorrecaoN(QWidget* parent)
    : TfrmPadraoBusiness(parent), m_carta(new TCartaCorrecao(this))
{
    setObjectName(QStringLiteral("FrmCartaCorrecaoN"));
    setWindowTitle(QString::fromUtf8("Carta Correção"));
    LookUpForm->AutoExec = true;
    tbscarta = KxPagDados;
    tbscarta->setObjectName(QStringLiteral("tbscarta"));
    if (KxPageControl)
        KxPageControl->setTabText(KxPageControl->indexOf(KxPagDados), QString::fromUtf8("Carta Correção"));

    auto* pagina = new QVBoxLayout(tbscarta);
    grbedit = new QGroupBox(tbscarta);
    grbedit->setObjectName(QStringLiteral("grbedit"));
    auto* grade = new QGridLayout(grbedit);
    PK_CartaCorrecao = new TKxDBEdit(grbedit);
    PK_CartaCorrecao->setObjectName(QStringLiteral("PK_CartaCorrecao"));
    PK_CartaCorrecao->SetCaption(QString::fromUtf8("Código"));
    PK_CartaCorrecao->SetDataSource(DS);
    PK_CartaCorrecao->SetDataField(QStringLiteral("PK_CARTACORRECAO"));
    PK_CartaCorrecao->setReadOnly(true);
    DATA = new TKxDBEdit(grbedit);
    DATA->setObjectName(QStringLiteral("DATA"));
    DATA->SetCaption(QStringLiteral("Data"));
    DATA->SetDataSource(DS);
    DATA->SetDataField(QStringLiteral("DATA"));
    FK_Nota = new TKxLocateCode(grbedit);
    FK_Nota->setObjectName(QStringLiteral("FK_Nota"));
    FK_Nota->SetCaption(QStringLiteral("Nota"));
    FK_Nota->LocateTable = QStringLiteral("PEDIDONOTA");
    FK_Nota->SetLocateKeyField(QStringLiteral("PK_PEDIDONOTA"));
    FK_Nota->SetLocateDisplayField(QStringLiteral("NUMERO"));
    FK_Nota->SetLocateSearchFields(QStringLiteral("NUMERO"));
    FK_Nota->SetLocateShowButtonSearch(false);
    FK_Nota->SetDataSource(DS);
    FK_Nota->SetDataField(QStringLiteral("FK_NOTA"));
    FK_Nota->setEnabled(false);
    lkup = new TLookUpForm(grbedit);
    lkup->setObjectName(QStringLiteral("lkup"));
    lkup->Title = QStringLiteral("Pesquisar Nota");
    lkup->AfterExecute = [this](TLookUpForm*) { lkupAfterExecute(); };
    kxCliFor = new TKxEdit(grbedit);
    kxCliFor->setObjectName(QStringLiteral("kxCliFor"));
    kxCliFor->SetCaption(QStringLiteral("Cliente"));
    kxCliFor->setReadOnly(true);
    grade->addWidget(PK_CartaCorrecao, 0, 0);
    grade->addWidget(DATA, 0, 1);
    grade->addWidget(FK_Nota, 1, 0);
    grade->addWidget(lkup, 1, 1);
    grade->addWidget(kxCliFor, 2, 0, 1, 2);
    pnledit = new QWidget(tbscarta);
    pnledit->setObjectName(QStringLiteral("pnledit"));
    pagina->addWidget(grbedit);
    pagina->addWidget(pnledit, 1);

    DS->OnStateChange = [this](TKxDataSource*) { DSStateChange(); };
    DS->OnDataChange = [this](TKxDataSource*, TKxField*) { MostraCliFor(); };
    DSStateChange();
}

TFrmCartaCorrecaoN::~TFrmCartaCorrecaoN()
{
    DS->OnStateChange = nullptr;
    DS->OnDataChange = nullptr;
}

void TFrmCartaCorrecaoN::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    PermiteExcluir = true;
    SetBusiness(m_carta);
    auto* layout = new QVBoxLayout(pnledit);
    layout->setContentsMargins(0, 0, 0, 0);
    fraItens = new TFraCartaCorrecaoItem(pnledit);
    layout->addWidget(fraItens);
    fraItens->SetBusiness(m_carta->GetItens(), BusinessDataSet());
    ConfiguraPesquisas();
}

void TFrmCartaCorrecaoN::FormActivate()
{
    TfrmPadraoBusiness::FormActivate();
    ConfiguraPesquisas();
}

void TFrmCartaCorrecaoN::PopMessage(const TMsgObject& object, const TParamsArray& params)
{
    TfrmPadraoBusiness::PopMessage(object, params);
    m_saida = !params.isEmpty() && params.first().toString() == QLatin1String("SAIDA");
    kxCliFor->SetCaption(m_saida ? QStringLiteral("Cliente") : QStringLiteral("Fornecedor"));
    ConfiguraPesquisas();
    LookUpForm->RefreshSearch();
}

void TFrmCartaCorrecaoN::ConfiguraPesquisas()
{
    QString sql;
    TCartaFacade::SQLCartas(m_saida, sql);
    LookUpForm->SetSQL({sql});
    LookUpForm->ReturnFromField = QString::fromUtf8("Código");
    TCartaFacade::SQLNotas(m_saida, sql);
    lkup->SetSQL({sql});
    lkup->ReturnFromField = QString::fromUtf8("Código");
}

void TFrmCartaCorrecaoN::lkupAfterExecute()
{
    if (lkup->Cancelado)
        return;
    bool ok = false;
    const qint64 nota = lkup->ValorSelecionado.trimmed().toLongLong(&ok);
    if (!ok || nota <= 0)
        return;
    m_notaEscolhida = nota;
    if (m_carta->IsEditing())
        m_carta->SetFieldAsInteger(TCartaCorrecao::fk_Nota, nota);
    MostraCliFor();
}

void TFrmCartaCorrecaoN::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    if (operation == kxNavGravar && trap && m_carta->IsEditing() && m_notaEscolhida > 0)
        m_carta->SetFieldAsInteger(TCartaCorrecao::fk_Nota, m_notaEscolhida);
    TfrmPadraoBusiness::ToolNavigator1BeforeManagerRec(operation, trap);
    // A choice made for one letter never follows the user to the next one.
    if (trap && (operation == kxNavNovo || operation == kxNavEditar || operation == kxNavCancelar))
        m_notaEscolhida = 0;
}

void TFrmCartaCorrecaoN::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TfrmPadraoBusiness::ToolNavigator1AfterManagerRec(operation, erroTrans);
    if (operation == kxNavNovo) {
        m_carta->SetFieldAsString(TCartaCorrecao::Saida, m_saida ? QStringLiteral("1") : QStringLiteral("0"));
        m_carta->SetFieldAsDateTime(TCartaCorrecao::Data, QDateTime(GetDefaultConnection()->DATE(), QTime()));
    } else if (operation == kxNavGravar) {
        m_notaEscolhida = 0;
    }
}

void TFrmCartaCorrecaoN::MostraCliFor()
{
    QString nome;
    if (m_carta->Active() && !m_carta->IsEmpty())
        TCartaFacade::GetNomeCliForNota(m_carta->GetFieldAsLargeInt(TCartaCorrecao::fk_Nota), nome);
    if (kxCliFor->text() != nome)
        kxCliFor->setText(nome);
}

void TFrmCartaCorrecaoN::DSStateChange()
{
    const TDataSetState estado = DS->State();
    const bool editando = estado == dsEdit || estado == dsInsert;
    grbedit->setEnabled(editando);
    if (editando && isVisible())
        DATA->setFocus();
}
