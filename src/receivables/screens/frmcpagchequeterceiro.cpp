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

namespace frmcpagchequeterceiro {

using chequeterceirotelas::U;

void FormataValores(TKxDbGrid* grade, const QStringList& campos)
{
    grade->OnBeforeMask = [campos](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (field && !field->IsNull() && campos.contains(column.FieldName))
            text = chequeterceirotelas::Formata(field->AsBCD());
    };
}

}  // namespace frmcpagchequeterceiro

TFrmCPagChequeTerceiro::TFrmCPagChequeTerceiro(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    using namespace frmcpagchequeterceiro;
    using chequeterceirotelas::NovaData;
    using chequeterceirotelas::Protegido;
    setObjectName(QStringLiteral("FrmCPagChequeTerceiro"));
    setWindowTitle(QStringLiteral("Pagamento Cheque Terceiro"));
    resize(760, 540);

    m_filtro = new TKxDataSet(this);
    TKxFieldDef cliFor;
    cliFor.Name = QStringLiteral("Fk_CliFor");
    cliFor.DataType = ftInteger;
    TKxFieldDef banco;
    banco.Name = QStringLiteral("Fk_Banco");
    banco.DataType = ftString;
    banco.Size = 3;
    m_filtro->FieldDefs() = {cliFor, banco};
    m_filtro->CreateDataSet();
    m_filtro->Append();
    m_dsFiltro = new TKxDataSource(this);
    m_dsFiltro->SetDataSet(m_filtro);

    tsFiltros = tsBegin;
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Filtros"));
    Label2->setText(U("Informe o fornecedor e o período dos títulos a pagar com cheques de terceiros."));
    auto* filtros = static_cast<QVBoxLayout*>(tsBegin->layout());
    FK_CliFor = new TKxLocateCode(tsBegin);
    FK_CliFor->setObjectName(QStringLiteral("FK_CliFor"));
    FK_CliFor->SetCaption(QStringLiteral("Fornecedor / Despesa"));
    FK_CliFor->LocateTable = QStringLiteral("AllCliFor");
    FK_CliFor->SetLocateKeyField(QStringLiteral("PK_CliFor"));
    FK_CliFor->SetLocateSearchFields(QStringLiteral("Nome;NomeResumido;CPF"));
    FK_CliFor->SetLocateDisplayField(QStringLiteral("Nome"));
    FK_CliFor->SetLocateWhere(QStringLiteral("((Fornecedor = 1) or (ReceitaDespesa = 'D'))"));
    FK_CliFor->SetDataSource(m_dsFiltro);
    FK_CliFor->SetDataField(QStringLiteral("Fk_CliFor"));
    auto* periodo = new QGroupBox(U("Período"), tsBegin);
    auto* gradePeriodo = new QGridLayout(periodo);
    rbVencimento = new QRadioButton(QStringLiteral("Vencimento"), periodo);
    rbPrevisao = new QRadioButton(U("Previsão"), periodo);
    rbVencimento->setChecked(true);
    dtVencimentoIni = NovaData(periodo, QStringLiteral("dtVencimentoIni"));
    dtVencimentoFim = NovaData(periodo, QStringLiteral("dtVencimentoFim"));
    dtPrevisaoIni = NovaData(periodo, QStringLiteral("dtPrevisaoIni"));
    dtPrevisaoFim = NovaData(periodo, QStringLiteral("dtPrevisaoFim"));
    gradePeriodo->addWidget(rbVencimento, 0, 0);
    gradePeriodo->addWidget(dtVencimentoIni, 0, 1);
    gradePeriodo->addWidget(dtVencimentoFim, 0, 2);
    gradePeriodo->addWidget(rbPrevisao, 1, 0);
    gradePeriodo->addWidget(dtPrevisaoIni, 1, 1);
    gradePeriodo->addWidget(dtPrevisaoFim, 1, 2);
    filtros->addWidget(FK_CliFor);
    filtros->addWidget(periodo);
    filtros->addStretch(1);
    const auto habilitaPeriodo = [this] {
        dtVencimentoIni->setEnabled(rbVencimento->isChecked());
        dtVencimentoFim->setEnabled(rbVencimento->isChecked());
        dtPrevisaoIni->setEnabled(rbPrevisao->isChecked());
        dtPrevisaoFim->setEnabled(rbPrevisao->isChecked());
    };
    connect(rbVencimento, &QRadioButton::toggled, this, habilitaPeriodo);
    habilitaPeriodo();

    tsTitulos = new QWidget;
    auto* titulos = new QVBoxLayout(tsTitulos);
    dbgTitulos = new TKxDbGrid(tsTitulos);
    dbgTitulos->setObjectName(QStringLiteral("dbgTitulos"));
    dbgTitulos->SetCheckField(true);
    dbgTitulos->Columns() = {
        chequeterceirotelas::ColunaMarca(),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("NUMDOCTO"), U("Número Docto."), 100),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("VALORPARCELA"), U("Valor Título"), 90),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("VALORBRUTOPAGO"), QStringLiteral("Valor Pago"), 90),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("SALDOPAGAR"), U("Saldo à Pagar"), 90),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("NOME"), QStringLiteral("Nome Fornecedor"), 180),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("DTPREVISAOPAG"), U("Previsão Pagto."), 90),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("DTVENCIMENTO"), QStringLiteral("Vencimento"), 90),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("DTEMISSAO"), U("Dt. Emissão"), 90),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("PK_CPAG"), QStringLiteral("ID"), 60)};
    dbgTitulos->ColumnsChanged();
    FormataValores(dbgTitulos, {QStringLiteral("VALORPARCELA"), QStringLiteral("VALORBRUTOPAGO"),
                                QStringLiteral("SALDOPAGAR")});
    m_dsTitulos = new TKxDataSource(this);
    auto* botoesTitulos = new QHBoxLayout;
    btMarcarTodosTitulos = new QPushButton(QStringLiteral("Marcar Todos"), tsTitulos);
    btDesmarcarTodosTitulos = new QPushButton(QStringLiteral("Desmarcar Todos"), tsTitulos);
    lblStatusTitulos = new QLabel(tsTitulos);
    botoesTitulos->addWidget(btMarcarTodosTitulos);
    botoesTitulos->addWidget(btDesmarcarTodosTitulos);
    botoesTitulos->addStretch(1);
    botoesTitulos->addWidget(lblStatusTitulos);
    titulos->addWidget(dbgTitulos, 1);
    titulos->addLayout(botoesTitulos);
    Pages->addTab(tsTitulos, U("Seleção de Títulos"));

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
    FormataValores(dbgCheques, {QStringLiteral("VALOR")});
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

    tsProcesso = new QWidget;
    auto* processo = new QVBoxLayout(tsProcesso);
    lblProcesso = new QLabel(tsProcesso);
    lblProcesso->setObjectName(QStringLiteral("lblProcesso"));
    processo->addWidget(lblProcesso);
    processo->addStretch(1);
    Pages->addTab(tsProcesso, QStringLiteral("Processo"));

    connect(btMarcarTodosTitulos, &QPushButton::clicked, this, [this] {
        dbgTitulos->SelectAllRows(true);
        AtualizaStatus();
    });
    connect(btDesmarcarTodosTitulos, &QPushButton::clicked, this, [this] {
        dbgTitulos->SelectAllRows(false);
        AtualizaStatus();
    });
    connect(btMarcarTodosCheques, &QPushButton::clicked, this, [this] {
        dbgCheques->SelectAllRows(true);
        AtualizaStatus();
    });
    connect(btDesmarcarTodosCheques, &QPushButton::clicked, this, [this] {
        dbgCheques->SelectAllRows(false);
        AtualizaStatus();
    });
    dbgTitulos->OnAfterSelect = [this](TKxDbGrid*) { Protegido([this] { AtualizaStatus(); }); };
    dbgCheques->OnAfterSelect = [this](TKxDbGrid*) { Protegido([this] { AtualizaStatus(); }); };
}

TFrmCPagChequeTerceiro::~TFrmCPagChequeTerceiro()
{
    dbgTitulos->SetDataSource(nullptr);
    dbgCheques->SetDataSource(nullptr);
    m_dsTitulos->SetDataSet(nullptr);
    m_dsCheques->SetDataSet(nullptr);
}

qint64 TFrmCPagChequeTerceiro::Fornecedor() const
{
    TKxField* f = m_filtro->FieldByName(QStringLiteral("Fk_CliFor"));
    return f->IsNull() ? 0 : f->AsLargeInt();
}

void TFrmCPagChequeTerceiro::SetFornecedor(qint64 fornecedor)
{
    m_filtro->Edit();
    m_filtro->FieldByName(QStringLiteral("Fk_CliFor"))->SetAsLargeInt(fornecedor);
    m_filtro->Post();
}

void TFrmCPagChequeTerceiro::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    if (m_ativo)
        return;
    m_ativo = true;
    const QDate hoje = GetDefaultConnection()->DATE();
    const QDate inicio(hoje.year(), hoje.month(), 1);
    const QDate fim = inicio.addMonths(1).addDays(-1);
    dtVencimentoIni->setDate(inicio);
    dtVencimentoFim->setDate(fim);
    dtPrevisaoIni->setDate(inicio);
    dtPrevisaoFim->setDate(fim);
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

TKxDecimal TFrmCPagChequeTerceiro::TotalTitulos() const
{
    return chequeterceirotelas::SomaMarcados(dbgTitulos, m_titulos.get(), QStringLiteral("SALDOPAGAR"));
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

void TFrmCPagChequeTerceiro::PaginaExibida(QWidget* sheet)
{
    if (!m_ativo)
        return;
    chequeterceirotelas::Protegido([&] {
        if (sheet == tsTitulos && PaginaAnterior() == tsFiltros)
            tsTitulosShow();
        else if (sheet == tsCheques && PaginaAnterior() == tsTitulos)
            tsChequesShow();
        else if (sheet == tsProcesso)
            tsProcessoShow();
    });
}

void TFrmCPagChequeTerceiro::tsTitulosShow()
{
    const bool vencimento = rbVencimento->isChecked();
    dbgTitulos->SetDataSource(nullptr);
    m_dsTitulos->SetDataSet(nullptr);
    m_titulos = TCPagDAO::SqlTitulosPeriodo(RunTimeSession()->GetERPInfo()->IdEmpresa,
                                            vencimento ? QStringLiteral("V") : QStringLiteral("P"),
                                            vencimento ? dtVencimentoIni->date() : dtPrevisaoIni->date(),
                                            vencimento ? dtVencimentoFim->date() : dtPrevisaoFim->date(), Fornecedor())
                    .CriaQuery();
    m_titulos->Open();
    m_dsTitulos->SetDataSet(m_titulos.get());
    dbgTitulos->SetDataSource(m_dsTitulos);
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
    const TKxDecimal titulos = TotalTitulos();
    const TKxDecimal cheques = TotalCheques();
    lblStatusTitulos->setText(QStringLiteral(" %1 listado(s)   %2 selecionado(s)   Pagar: %3")
                                  .arg(m_titulos && m_titulos->Active() ? m_titulos->RecordCount() : 0)
                                  .arg(dbgTitulos->SelectedCount())
                                  .arg(Formata(titulos)));
    lblStatusCheques->setText(QStringLiteral(" %1 listado(s)   %2 selecionado(s)   Cheques: %3")
                                  .arg(m_cheques && m_cheques->Active() ? m_cheques->RecordCount() : 0)
                                  .arg(dbgCheques->SelectedCount())
                                  .arg(Formata(cheques)));
    const TKxDecimal excedente = cheques - titulos;
    edtExcedente->setText(Formata(excedente.Sign() > 0 ? excedente : TKxDecimal()));
}

void TFrmCPagChequeTerceiro::tsProcessoShow()
{
    using chequeterceirotelas::U;
    lblProcesso->clear();
    DesabilitaBotoes({bwAvancar, bwVoltar, bwCancelar});
    try {
        const QList<qint64> titulos =
            chequeterceirotelas::Marcados(dbgTitulos, m_titulos.get(), QStringLiteral("PK_CPAG"));
        const QList<qint64> cheques =
            chequeterceirotelas::Marcados(dbgCheques, m_cheques.get(), QStringLiteral("PK_CHEQUETERCEIRO"));
        bool liquidar = false;
        if (TotalCheques() < TotalTitulos())
            liquidar = Pergunta(U("O Valor Total dos Cheques é inferior ao \rValor Total de Títulos a serem "
                                  "baixados.\rDeseja Liquidar esses Títulos ?")) == IDYES;
        TChequeTerceiroCPagHandle::PagaTitulos(Fornecedor(), titulos, cheques, dtRepasse->date(), liquidar);
    } catch (...) {
        HabilitaBotoes({bwVoltar, bwCancelar});
        throw;
    }
    lblProcesso->setText(U("Processo Concluído"));
}
