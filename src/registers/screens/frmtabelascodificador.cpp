#include "frmtabelascodificador.h"

#include "codificador.h"

#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QComboBox>
#include <QGridLayout>
#include <QVBoxLayout>

TFrmTabelasCodificador::TFrmTabelasCodificador(QWidget* parent)
    : TfrmPadraoBusiness(parent), m_codificador(new TCodificador(this))
{
    setObjectName(QStringLiteral("FrmTabelasCodificador"));
    setWindowTitle(QStringLiteral("Tabelas do Codificador"));
    LookUpForm->ReturnFromField = QStringLiteral("ID");
    LookUpForm->SetSQL({TCodificador::SqlPesquisa().Sql});

    auto* pagina = new QVBoxLayout(KxPagDados);
    pnlDados = new QWidget(KxPagDados);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    auto* grade = new QGridLayout(pnlDados);
    grade->setContentsMargins(8, 24, 8, 8);
    grade->setVerticalSpacing(24);
    id = new TKxDBEdit(pnlDados);
    id->setObjectName(QStringLiteral("id"));
    id->SetCaption(QStringLiteral("Id"));
    id->SetDataSource(DS);
    id->SetDataField(QStringLiteral("PK_PRODUTOCODIFICADOR"));
    id->setEnabled(false);
    id->setMaximumWidth(100);
    cbtabela = new TLabelDBComboBox(pnlDados);
    cbtabela->setObjectName(QStringLiteral("cbtabela"));
    cbtabela->SetCaption(QStringLiteral("Tabela"));
    cbtabela->SetItems({QStringLiteral("Origem"), QStringLiteral("Tipo"), QStringLiteral("Marca"), QStringLiteral("Item")});
    cbtabela->SetItemsKey({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    cbtabela->SetDataSource(DS);
    cbtabela->SetDataField(QStringLiteral("TIPO"));
    codigo = new TLabelDBEdit(pnlDados);
    codigo->setObjectName(QStringLiteral("codigo"));
    codigo->SetCaption(QStringLiteral("Código"));
    codigo->SetDataSource(DS);
    codigo->SetDataField(QStringLiteral("CODIGO"));
    codigo->SetDecimais(0);
    descricao = new TLabelDBEdit(pnlDados);
    descricao->setObjectName(QStringLiteral("descricao"));
    descricao->SetCaption(QStringLiteral("Descrição"));
    descricao->SetDataSource(DS);
    descricao->SetDataField(QStringLiteral("DESCRICAO"));
    grade->addWidget(id, 0, 0);
    grade->addWidget(cbtabela, 0, 1);
    grade->addWidget(codigo, 1, 0);
    grade->addWidget(descricao, 1, 1, 1, 2);
    grade->setColumnStretch(2, 1);
    pagina->addWidget(pnlDados);
    pagina->addStretch(1);

    connect(cbtabela, &QComboBox::activated, this, [this](int) {
        KxProtege([&] {
            cbtabelaChange();
        });
    });
    DS->OnStateChange = [this](TKxDataSource*) { AtualizaPainel(); };
    AtualizaPainel();
}

TFrmTabelasCodificador::~TFrmTabelasCodificador()
{
    DS->OnStateChange = nullptr;
}

void TFrmTabelasCodificador::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    SetBusiness(m_codificador);
    PermiteExcluir = true;
}

void TFrmTabelasCodificador::FormActivate()
{
    TfrmPadraoBusiness::FormActivate();
    KxProtege([&] {
        if (LookUpForm->Form())
            LookUpForm->RefreshSearch();
    });
}

void TFrmTabelasCodificador::cbtabelaChange()
{
    if (DS->State() != dsInsert)
        return;
    TKxField* tipo = m_codificador->FieldOf(TCodificador::TIPO);
    if (tipo->IsNull())
        return;
    m_codificador->SetFieldAsInteger(TCodificador::CODIGO,
                                     TCodificador::ProximoCodigo(TKxConnection::GetDefault(), tipo->AsInteger()));
}

void TFrmTabelasCodificador::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TfrmPadraoBusiness::ToolNavigator1BeforeManagerRec(operation, trap);
    // Descriptions are kept in upper case.
    if (trap && operation == kxNavGravar && m_codificador->IsEditing()) {
        const QString texto = m_codificador->GetFieldAsString(TCodificador::DESCRICAO);
        if (texto != texto.toUpper())
            m_codificador->SetFieldAsString(TCodificador::DESCRICAO, texto.toUpper());
    }
}

void TFrmTabelasCodificador::AtualizaPainel()
{
    const TDataSetState state = DS->State();
    pnlDados->setEnabled(state == dsEdit || state == dsInsert);
}
