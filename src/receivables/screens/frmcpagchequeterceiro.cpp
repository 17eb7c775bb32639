#include "frmcpagchequeterceiro.h"

#include "chequeterceirotelas.h"
#include "chequeterceirocpaghandle.h"
#include "chequeterceirodao.h"
#include "chequeterceirohandle.h"
#include "cpagdao.h"

#include "erpinfo.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "runtimesession.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

TFrmCPagChequeTerceiro::TFrmCPagChequeTerceiro(QWidget* parent)
    : TFrmChequeTerceiroTitulos(
          {"FrmCPagChequeTerceiro",
           QStringLiteral("Pagamento Cheque Terceiro"),
           chequeterceirotelas::U("Informe o fornecedor e o período dos títulos a pagar com cheques de terceiros."),
           QStringLiteral("Fornecedor / Despesa"),
           QStringLiteral("((Fornecedor = 1) or (ReceitaDespesa = 'D'))"),
           {TKxDbGridColumn::SomenteLeitura(QStringLiteral("NUMDOCTO"), chequeterceirotelas::U("Número Docto."), 100),
            TKxDbGridColumn::SomenteLeitura(QStringLiteral("VALORPARCELA"), chequeterceirotelas::U("Valor Título"), 90),
            TKxDbGridColumn::SomenteLeitura(QStringLiteral("VALORBRUTOPAGO"), QStringLiteral("Valor Pago"), 90),
            TKxDbGridColumn::SomenteLeitura(QStringLiteral("SALDOPAGAR"), chequeterceirotelas::U("Saldo à Pagar"), 90),
            TKxDbGridColumn::SomenteLeitura(QStringLiteral("NOME"), QStringLiteral("Nome Fornecedor"), 180),
            TKxDbGridColumn::SomenteLeitura(QStringLiteral("DTPREVISAOPAG"), chequeterceirotelas::U("Previsão Pagto."),
                                            90),
            TKxDbGridColumn::SomenteLeitura(QStringLiteral("DTVENCIMENTO"), QStringLiteral("Vencimento"), 90),
            TKxDbGridColumn::SomenteLeitura(QStringLiteral("DTEMISSAO"), chequeterceirotelas::U("Dt. Emissão"), 90),
            TKxDbGridColumn::SomenteLeitura(QStringLiteral("PK_CPAG"), QStringLiteral("ID"), 60)},
           {QStringLiteral("VALORPARCELA"), QStringLiteral("VALORBRUTOPAGO"), QStringLiteral("SALDOPAGAR")}},
          parent)
{
    using chequeterceirotelas::NovaData;
    using chequeterceirotelas::Protegido;
    using chequeterceirotelas::U;

    tsCheques = new QWidget;
    auto* cheques = new QVBoxLayout(tsCheques);
    auto* topo = new QHBoxLayout;
    dtRepasse = NovaData(tsCheques, QStringLiteral("dtRepasse"));
    edtExcedente = new QLineEdit(tsCheques);
    edtExcedente->setObjectName(QStringLiteral("edtExcedente"));
    edtExcedente->setReadOnly(true);
    edtExcedente->setAlignment(Qt::AlignRight);
    topo->addWidget(new QLabel(QStringLiteral("Data Repasse"), tsCheques));
    topo->addWidget(dtRepasse);
    topo->addSpacing(20);
    topo->addWidget(new QLabel(U("Valor Excedente Cheque Terc."), tsCheques));
    topo->addWidget(edtExcedente);
    topo->addStretch(1);
    dbgCheques = new TKxDbGrid(tsCheques);
    dbgCheques->setObjectName(QStringLiteral("dbgCheques"));
    dbgCheques->SetCheckField(true);
    dbgCheques->Columns() = {
        chequeterceirotelas::ColunaMarca(),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("NUMERO"), U("Nº Cheque"), 90),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_BANCO"), U("Nº Banco"), 60),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("VALOR"), QStringLiteral("Valor"), 90),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("DATAEMISSAO"), QStringLiteral("Data Vencimento"), 100),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("DATARECEBIMENTO"), QStringLiteral("Data Recebimento"), 100),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("CEDENTE"), QStringLiteral("Cedente"), 200)};
    dbgCheques->ColumnsChanged();
    chequeterceirotelas::FormataValores(dbgCheques, {QStringLiteral("VALOR")});
    m_dsCheques = new TKxDataSource(this);
    auto* botoesCheques = new QHBoxLayout;
    btMarcarTodosCheques = new QPushButton(QStringLiteral("Marcar Todos"), tsCheques);
    btDesmarcarTodosCheques = new QPushButton(QStringLiteral("Desmarcar Todos"), tsCheques);
    lblStatusCheques = new QLabel(tsCheques);
    botoesCheques->addWidget(btMarcarTodosCheques);
    botoesCheques->addWidget(btDesmarcarTodosCheques);
    botoesCheques->addStretch(1);
    botoesCheques->addWidget(lblStatusCheques);
    cheques->addLayout(topo);
    cheques->addWidget(dbgCheques, 1);
    cheques->addLayout(botoesCheques);
    Pages->addTab(tsCheques, U("Seleção de Cheques"));

    CriaProcesso();

    connect(btMarcarTodosCheques, &QPushButton::clicked, this, [this] {
        dbgCheques->SelectAllRows(true);
        AtualizaStatus();
    });
    connect(btDesmarcarTodosCheques, &QPushButton::clicked, this, [this] {
        dbgCheques->SelectAllRows(false);
        AtualizaStatus();
    });
    dbgCheques->OnAfterSelect = [this](TKxDbGrid*) { Protegido([this] { AtualizaStatus(); }); };
}

TFrmCPagChequeTerceiro::~TFrmCPagChequeTerceiro()
{
    dbgCheques->SetDataSource(nullptr);
    m_dsCheques->SetDataSet(nullptr);
}

void TFrmCPagChequeTerceiro::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    if (m_ativo)
        return;
    m_ativo = true;
    const QDate hoje = GetDefaultConnection()->DATE();
    IniciaPeriodo(hoje);
    dtRepasse->setDate(hoje);
    CarregaCheques();
    AtualizaStatus();
    FK_CliFor->setFocus();
}

void TFrmCPagChequeTerceiro::CarregaCheques()
{
    dbgCheques->SetDataSource(nullptr);
    m_dsCheques->SetDataSet(nullptr);
    m_cheques = TChequeTerceiroDAO::SqlChequesEmCarteira(true, TChequeTerceiroHandle::SimplesCadastro()).CriaQuery();
    m_cheques->Open();
    m_dsCheques->SetDataSet(m_cheques.get());
    dbgCheques->SetDataSource(m_dsCheques);
}

TKxDecimal TFrmCPagChequeTerceiro::TotalCheques() const
{
    return chequeterceirotelas::SomaMarcados(dbgCheques, m_cheques.get(), QStringLiteral("VALOR"));
}

bool TFrmCPagChequeTerceiro::PodeAvancar(QWidget* nextPage)
{
    using chequeterceirotelas::U;
    if (nextPage == tsTitulos && Fornecedor() <= 0) {
        Mensagem(U("É obrigatório informar o fornecedor."));
        FK_CliFor->setFocus();
        return false;
    }
    if (nextPage == tsCheques && dbgTitulos->SelectedCount() == 0) {
        Mensagem(U("Selecione ao menos 1 título para prosseguir."));
        return false;
    }
    if (nextPage == tsProcesso) {
        if (dbgCheques->SelectedCount() == 0) {
            Mensagem(U("Insira ao menos 1 cheque para prosseguir."));
            return false;
        }
        if (Pergunta(U("Confirma Baixa dos Títulos selecionados ?")) != IDYES)
            return false;
    }
    return true;
}

void TFrmCPagChequeTerceiro::tsTitulosShow()
{
    AbreTitulos(TCPagDAO::SqlTitulosPeriodo(RunTimeSession()->GetERPInfo()->IdEmpresa, TipoPeriodo(), InicioPeriodo(),
                                            FimPeriodo(), Fornecedor()));
    dbgCheques->SelectAllRows(false);
    AtualizaStatus();
}

void TFrmCPagChequeTerceiro::tsChequesShow()
{
    dtRepasse->setDate(GetDefaultConnection()->DATE());
    dtRepasse->setFocus();
    AtualizaStatus();
}

void TFrmCPagChequeTerceiro::AtualizaStatus()
{
    using chequeterceirotelas::Formata;
    const TKxDecimal titulos = TotalTitulos(QStringLiteral("SALDOPAGAR"));
    const TKxDecimal cheques = TotalCheques();
    MostraStatusTitulos(QStringLiteral("Pagar"), titulos);
    lblStatusCheques->setText(QStringLiteral(" %1 listado(s)   %2 selecionado(s)   Cheques: %3")
                                  .arg(m_cheques && m_cheques->Active() ? m_cheques->RecordCount() : 0)
                                  .arg(dbgCheques->SelectedCount())
                                  .arg(Formata(cheques)));
    MostraExcedente(cheques, titulos);
}

void TFrmCPagChequeTerceiro::tsProcessoShow()
{
    ExecutaProcesso([this] {
        const QList<qint64> titulos =
            chequeterceirotelas::Marcados(dbgTitulos, m_titulos.get(), QStringLiteral("PK_CPAG"));
        const QList<qint64> cheques =
            chequeterceirotelas::Marcados(dbgCheques, m_cheques.get(), QStringLiteral("PK_CHEQUETERCEIRO"));
        const bool liquidar = PerguntaLiquidar(TotalCheques(), TotalTitulos(QStringLiteral("SALDOPAGAR")));
        TChequeTerceiroCPagHandle::PagaTitulos(Fornecedor(), titulos, cheques, dtRepasse->date(), liquidar);
    });
}
