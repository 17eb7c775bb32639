#include "frmvlrindice1.h"

#include "indicedao.h"
#include "indicehandle.h"
#include "vlrindice.h"

#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxexception.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TFrmVlrIndice1::TFrmVlrIndice1(QWidget* parent) : TfrmPadraoBusiness(parent)
{
    setObjectName(QStringLiteral("FrmVlrIndice1"));
    SetCaption(QStringLiteral("Valores de índices"));
    LookUpForm->ReturnFromField = QStringLiteral("Código");
    QString sql;
    TIndiceDAO::SqlValoresIndice(sql);
    LookUpForm->SetSQL({sql});

    auto* pagina = new QVBoxLayout(KxPagDados);
    GroupBoxDadosCadastrais = new QGroupBox(KxPagDados);
    GroupBoxDadosCadastrais->setObjectName(QStringLiteral("GroupBoxDadosCadastrais"));
    auto* grupo = new QGridLayout(GroupBoxDadosCadastrais);
    grupo->setContentsMargins(8, 24, 8, 8);
    grupo->setVerticalSpacing(20);
    fk_indice = new TKxLocateCode(GroupBoxDadosCadastrais);
    fk_indice->setObjectName(QStringLiteral("fk_indice"));
    fk_indice->SetCaption(QStringLiteral("Índice"));
    fk_indice->LocateTable = QStringLiteral("AllIndice");
    fk_indice->SetLocateKeyField(QStringLiteral("Pk_Indice"));
    fk_indice->SetLocateSearchFields(QStringLiteral("Descricao"));
    fk_indice->SetDataSource(DS);
    fk_indice->SetDataField(QStringLiteral("FK_INDICE"));
    Data = new TKxDBEdit(GroupBoxDadosCadastrais);
    Data->setObjectName(QStringLiteral("Data"));
    Data->SetCaption(QStringLiteral("Data"));
    Data->SetDataSource(DS);
    Data->SetDataField(QStringLiteral("DATA"));
    Data->setMaximumWidth(120);
    valor = new TKxDBEdit(GroupBoxDadosCadastrais);
    valor->setObjectName(QStringLiteral("valor"));
    valor->SetCaption(QStringLiteral("Valor"));
    valor->SetDecimais(4);
    valor->SetDataSource(DS);
    valor->SetDataField(QStringLiteral("VALOR"));
    valor->setMaximumWidth(160);
    grupo->addWidget(fk_indice, 0, 0, 1, 3);
    grupo->addWidget(Data, 1, 0);
    grupo->addWidget(valor, 1, 1);
    grupo->setColumnStretch(2, 1);
    pagina->addWidget(GroupBoxDadosCadastrais);
    btnAtualizar = new QPushButton(QStringLiteral("Atualizar Indices e Moedas"), KxPagDados);
    btnAtualizar->setObjectName(QStringLiteral("btnAtualizar"));
    connect(btnAtualizar, &QPushButton::clicked, this, [this] { btnAtualizarClick(); });
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnAtualizar);
    botoes->addStretch(1);
    pagina->addLayout(botoes);
    pagina->addStretch(1);

    DS->OnStateChange = [this](TKxDataSource*) { DSStateChange(); };
    DSStateChange();
}

TFrmVlrIndice1::~TFrmVlrIndice1()
{
    DS->OnStateChange = nullptr;
}

void TFrmVlrIndice1::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    m_valor = new TVlrIndice(this);
    SetBusiness(m_valor);
    PermiteExcluir = true;
    PerguntaExclusao = QStringLiteral("Você deseja excluir esse Registro?");
    if (KxPageControl)
        KxPageControl->setCurrentIndex(0);
}

void TFrmVlrIndice1::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TfrmPadraoBusiness::ToolNavigator1AfterManagerRec(operation, erroTrans);
    if (operation == kxNavNovo)
        fk_indice->setFocus();
}

void TFrmVlrIndice1::DSStateChange()
{
    const TDataSetState estado = DS->State();
    GroupBoxDadosCadastrais->setEnabled(estado == dsEdit || estado == dsInsert);
}

void TFrmVlrIndice1::btnAtualizarClick()
{
    TIndiceHandle::AtualizaIndicesMoedas();
    Mensagem(QStringLiteral("Atualização com sucesso!"));
}
