#include "frmregistrofci.h"

#include "camposfiscais.h"
#include "fraregfciitem.h"

#include "empresa.h"
#include "fcihandle.h"
#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxexception.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"
#include "regfci.h"
#include "regfciitem.h"
#include "runtimesession.h"

#include <QButtonGroup>
#include <QDate>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

TFrmRegistroFci::TFrmRegistroFci(QWidget* parent)
    : TfrmPadraoBusiness(parent)
    , m_regFci(new TRegFci(this))
{
    setObjectName(QStringLiteral("FrmRegistroFci"));
    SetCaption(QStringLiteral("Registro FCI"));
    LookUpForm->ReturnFromField = QStringLiteral("Código");

    auto* pagina = new QVBoxLayout(KxPagDados);
    pnlcabecalho = new QWidget(KxPagDados);
    pnlcabecalho->setObjectName(QStringLiteral("pnlcabecalho"));
    auto* grade = new QGridLayout(pnlcabecalho);
    grade->setContentsMargins(8, 24, 8, 8);
    edtCodigo = NovoCampoFiscal(pnlcabecalho, DS, QStringLiteral("edtCodigo"), QStringLiteral("Código"),
                                QStringLiteral("PK_REGFCI"));
    edtCodigo->SetReadOnly(true);
    edtData =
        NovoCampoFiscal(pnlcabecalho, DS, QStringLiteral("edtData"), QStringLiteral("Data"), QStringLiteral("DATA"));
    auto* tipo = new QGroupBox(QStringLiteral("Tipo"), pnlcabecalho);
    tipo->setObjectName(QStringLiteral("rgTipo"));
    auto* botoes = new QHBoxLayout(tipo);
    rbRevenda = new QRadioButton(QStringLiteral("Revenda"), tipo);
    rbIndustrializacao = new QRadioButton(QStringLiteral("Indrustrialização"), tipo);
    m_tipo = new QButtonGroup(this);
    m_tipo->addButton(rbRevenda, 0);
    m_tipo->addButton(rbIndustrializacao, 1);
    botoes->addWidget(rbRevenda);
    botoes->addWidget(rbIndustrializacao);
    FK_CLIFOR = NovoLocateFiscal(pnlcabecalho, DS, QStringLiteral("FK_CLIFOR"), QStringLiteral("Fornecedor"),
                                 QStringLiteral("FK_CLIFOR"), QStringLiteral("AllCliFor"), QStringLiteral("Pk_CliFor"),
                                 QStringLiteral("Nome;CPF"));
    FK_CLIFOR->SetLocateDisplayField(QStringLiteral("Nome"));
    FK_CLIFOR->SetLocateWhere(QStringLiteral("Fornecedor = '1' and  Situacao = 'A'"));
    grade->addWidget(edtCodigo, 0, 0);
    grade->addWidget(edtData, 0, 1);
    grade->addWidget(tipo, 0, 2);
    grade->addWidget(FK_CLIFOR, 1, 0, 1, 3);
    grade->setColumnStretch(3, 1);

    pgDetalhes = new QTabWidget(KxPagDados);
    pgDetalhes->setObjectName(QStringLiteral("pgDetalhes"));
    fraItens = new TFraRegFciItem(pgDetalhes);
    pgDetalhes->addTab(fraItens, QStringLiteral("Produtos"));
    tsOperacoes = new QWidget(pgDetalhes);
    tsOperacoes->setObjectName(QStringLiteral("tsOperacoes"));
    auto* operacoes = new QHBoxLayout(tsOperacoes);
    btnGerarArquivo = new QPushButton(QStringLiteral("    Gerar Arquivo FCI    "), tsOperacoes);
    btnGerarArquivo->setObjectName(QStringLiteral("btnGerarArquivo"));
    btnImportarRetorno = new QPushButton(QStringLiteral("Importar Retorno FCI"), tsOperacoes);
    btnImportarRetorno->setObjectName(QStringLiteral("btnImportarRetorno"));
    operacoes->addWidget(btnGerarArquivo);
    operacoes->addWidget(btnImportarRetorno);
    operacoes->addStretch(1);
    pgDetalhes->addTab(tsOperacoes, QStringLiteral("Operações"));
    pagina->addWidget(pnlcabecalho);
    pagina->addWidget(pgDetalhes, 1);

    if (!TFciHandle::Dialogo)
        TFciHandle::Dialogo = [](bool salvar) {
            const QString filtro = QStringLiteral("Arquivos de Texto (*.txt);;Todos os Arquivos (*.*)");
            return salvar ? QFileDialog::getSaveFileName(nullptr, QString(), QString(), filtro)
                          : QFileDialog::getOpenFileName(nullptr, QString(), QString(), filtro);
        };

    connect(m_tipo, &QButtonGroup::idClicked, this, [this](int id) { TipoClick(id); });
    connect(btnGerarArquivo, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            GerarArquivoClick();
        });
    });
    connect(btnImportarRetorno, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            ImportarRetornoClick();
        });
    });
    DS->OnStateChange = [this](TKxDataSource*) {
        pnlcabecalho->setEnabled(DS->State() == dsEdit || DS->State() == dsInsert);
    };
    DS->OnDataChange = [this](TKxDataSource*, TKxField*) { MostraTipo(); };
    pnlcabecalho->setEnabled(false);
}

TFrmRegistroFci::~TFrmRegistroFci()
{
    DS->OnStateChange = nullptr;
    DS->OnDataChange = nullptr;
}

void TFrmRegistroFci::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    SetBusiness(m_regFci);
    PermiteExcluir = true;
    fraItens->SetBusiness(m_regFci->GetRegFciItem(), BusinessDataSet());
    const int empresa = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
    LookUpForm->SetSQL({QStringLiteral("Select r.Pk_RegFci as \"Código\", r.Data, p.pk_produto as \"Cód Produto\", "
                                       "p.descricao as \"Produto\", i.codigofci as \"FCI\" From regfci r "
                                       "inner join regfciitem i on i.fk_regfci = r.pk_regfci "
                                       "inner join fatproduto p on p.pk_produto = i.fk_produto "
                                       "where r.fk_empresa = %1")
                            .arg(empresa)});
}

void TFrmRegistroFci::FormActivate()
{
    TfrmPadraoBusiness::FormActivate();
    KxProtege([&] {
        if (LookUpForm->Form())
            LookUpForm->RefreshSearch();
    });
}

void TFrmRegistroFci::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TfrmPadraoBusiness::ToolNavigator1AfterManagerRec(operation, erroTrans);
    if ((operation == kxNavNovo || operation == kxNavEditar) && m_regFci->IsEditing()) {
        if (operation == kxNavNovo)
            m_regFci->SetFieldAsDateTime(TRegFci::Data, QDate::currentDate().startOfDay());
        MostraTipo();
        edtData->setFocus();
    }
}

void TFrmRegistroFci::MostraTipo()
{
    const bool industrializacao =
        !m_regFci->Active() || m_regFci->IsEmpty() || m_regFci->GetFieldAsString(TRegFci::Tipo) != QLatin1String("0");
    (industrializacao ? rbIndustrializacao : rbRevenda)->setChecked(true);
    FK_CLIFOR->setEnabled(!industrializacao);
    fraItens->SetIndustrializacao(industrializacao);
}

void TFrmRegistroFci::TipoClick(int tipo)
{
    if (m_regFci->IsEditing())
        m_regFci->SetFieldAsString(TRegFci::Tipo, QString::number(tipo));
    MostraTipo();
}

void TFrmRegistroFci::GerarArquivoClick()
{
    TFciHandle::GeraArquivo(m_regFci);
}

void TFrmRegistroFci::ImportarRetornoClick()
{
    TFciHandle::ImportaRetorno(m_regFci);
}
