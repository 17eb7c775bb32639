#include "frmmudastatustituloemlotennf.h"

#include "chequeterceirotelas.h"
#include "instrucaocobrancahandle.h"

#include "erpinfo.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "runtimesession.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frmmudastatus {

using chequeterceirotelas::Protegido;
using chequeterceirotelas::U;

TKxFieldDef Campo(const char* nome, TFieldType tipo)
{
    TKxFieldDef d;
    d.Name = QString::fromLatin1(nome);
    d.DataType = tipo;
    return d;
}

void Situacoes(QComboBox* lista)
{
    const std::pair<int, const char*> itens[] = {{1, "PENDENTE/EM ABERTO"},  {2, "LIBERADO P/ BANCO"},
                                                 {4, "ENVIADO AO BANCO"},    {5, "CONFIRMADO PELO BANCO"},
                                                 {6, "REJEITADO PELO BANCO"}, {8, "PROTESTADO"}};
    for (const auto& [chave, texto] : itens)
        lista->addItem(U(texto), chave);
    lista->setCurrentIndex(-1);
}

} // namespace frmmudastatus

TfrmMudaStatusTituloEmLoteNNF::TfrmMudaStatusTituloEmLoteNNF(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_handle(std::make_unique<TInstrucaoCobrancaHandle>())
{
    using namespace frmmudastatus;
    using chequeterceirotelas::NovaData;
    setObjectName(QStringLiteral("frmMudaStatusTituloEmLoteNNF"));
    setWindowTitle(U("Mudar Status de Título em Lote"));
    resize(760, 520);

    m_buffer = new TKxDataSet(this);
    m_buffer->FieldDefs() = {Campo("fk_contacorrente", ftInteger), Campo("fk_situacao", ftInteger)};
    m_buffer->CreateDataSet();
    m_buffer->Append();
    m_dsBuffer = new TKxDataSource(this);
    m_dsBuffer->SetDataSet(m_buffer);

    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Filtrar Dados"));
    Label2->setText(U("Informe o período de emissão, a conta corrente e o status dos títulos."));
    auto* filtro = static_cast<QVBoxLayout*>(tsBegin->layout());
    auto* g = new QGridLayout;
    dtpEmissaoInicial = NovaData(tsBegin, QStringLiteral("dtpEmissaoInicial"));
    dtpEmissaoFinal = NovaData(tsBegin, QStringLiteral("dtpEmissaoFinal"));
    g->addWidget(new QLabel(U("Emissão Inicial"), tsBegin), 0, 0);
    g->addWidget(dtpEmissaoInicial, 0, 1);
    g->addWidget(new QLabel(U("Emissão Final"), tsBegin), 1, 0);
    g->addWidget(dtpEmissaoFinal, 1, 1);
    FK_ContaCorrente = new TKxLocateCode(tsBegin);
    FK_ContaCorrente->setObjectName(QStringLiteral("FK_ContaCorrente"));
    FK_ContaCorrente->SetCaption(QStringLiteral("Conta Corrente"));
    FK_ContaCorrente->LocateTable = QStringLiteral("ViewAllContaCorrente");
    FK_ContaCorrente->SetLocateKeyField(QStringLiteral("PK_CONTACORRENTE"));
    FK_ContaCorrente->SetLocateSearchFields(QStringLiteral("CONTA;PK_BANCOS"));
    FK_ContaCorrente->SetLocateDisplayField(QStringLiteral("CONTA"));
    FK_ContaCorrente->SetDataSource(m_dsBuffer);
    FK_ContaCorrente->SetDataField(QStringLiteral("fk_contacorrente"));
    g->addWidget(FK_ContaCorrente, 2, 0, 1, 2);
    cbStatus = new QComboBox(tsBegin);
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    Situacoes(cbStatus);
    g->addWidget(new QLabel(U("Status do Título"), tsBegin), 3, 0);
    g->addWidget(cbStatus, 3, 1);
    filtro->addLayout(g);
    filtro->addStretch(1);

    tsTitulo = new QWidget;
    auto* titulos = new QVBoxLayout(tsTitulo);
    dbgTitulos = new TKxDbGrid(tsTitulo);
    dbgTitulos->setObjectName(QStringLiteral("dbgTitulos"));
    dbgTitulos->SetCheckField(true);
    dbgTitulos->Columns() = {
        chequeterceirotelas::ColunaMarca(),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("NUMDOCTO"), QStringLiteral("Documento"), 100),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("NOME"), QStringLiteral("Cliente"), 200),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("DTVENCIMENTO"), QStringLiteral("Vencimento"), 90),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("NOMECOMPLETO"), QStringLiteral("Banco"), 160),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("PK_CREC"), QStringLiteral("ID"), 60)};
    dbgTitulos->ColumnsChanged();
    m_dsTitulos = new TKxDataSource(this);
    btnMarcarTodos = new QPushButton(QStringLiteral("Marcar Todos"), tsTitulo);
    btnDesmarcarTodos = new QPushButton(QStringLiteral("Desmarcar Todos"), tsTitulo);
    cbNovoStatus = new QComboBox(tsTitulo);
    cbNovoStatus->setObjectName(QStringLiteral("cbNovoStatus"));
    Situacoes(cbNovoStatus);
    btnMudaStatusTitulo = new QPushButton(QStringLiteral("Alterar"), tsTitulo);
    btnMudaStatusTitulo->setObjectName(QStringLiteral("btnMudaStatusTitulo"));
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnMarcarTodos);
    botoes->addWidget(btnDesmarcarTodos);
    botoes->addStretch(1);
    botoes->addWidget(new QLabel(U("Nova Situação"), tsTitulo));
    botoes->addWidget(cbNovoStatus);
    botoes->addWidget(btnMudaStatusTitulo);
    titulos->addWidget(dbgTitulos, 1);
    titulos->addLayout(botoes);
    Pages->addTab(tsTitulo, U("Selecionar os Títulos"));

    // Both lists show the buffer's one status.
    const auto segue = [this](QComboBox* origem) {
        SetSituacao(origem->currentIndex() < 0 ? 0 : origem->currentData().toInt());
    };
    connect(cbStatus, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, segue] { segue(cbStatus); });
    connect(cbNovoStatus, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this, segue] { segue(cbNovoStatus); });
    connect(btnMarcarTodos, &QPushButton::clicked, this, [this] { Protegido([this] { btnMarcarTodosClick(); }); });
    connect(btnDesmarcarTodos, &QPushButton::clicked, this,
            [this] { Protegido([this] { btnDesmarcarTodosClick(); }); });
    connect(btnMudaStatusTitulo, &QPushButton::clicked, this,
            [this] { Protegido([this] { btnMudaStatusTituloClick(); }); });
}

TfrmMudaStatusTituloEmLoteNNF::~TfrmMudaStatusTituloEmLoteNNF()
{
    dbgTitulos->SetDataSource(nullptr);
    m_dsTitulos->SetDataSet(nullptr);
}

void TfrmMudaStatusTituloEmLoteNNF::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    if (m_ativo)
        return;
    m_ativo = true;
    const QDate hoje = GetDefaultConnection()->DATE();
    dtpEmissaoInicial->setDate(hoje);
    dtpEmissaoFinal->setDate(hoje);
}

int TfrmMudaStatusTituloEmLoteNNF::Situacao() const
{
    TKxField* f = m_buffer->FieldByName(QStringLiteral("fk_situacao"));
    return f->IsNull() ? 0 : f->AsInteger();
}

void TfrmMudaStatusTituloEmLoteNNF::SetSituacao(int situacao)
{
    m_buffer->Edit();
    if (situacao > 0)
        m_buffer->FieldByName(QStringLiteral("fk_situacao"))->SetAsInteger(situacao);
    else
        m_buffer->FieldByName(QStringLiteral("fk_situacao"))->Clear();
    m_buffer->Post();
    for (QComboBox* lista : {cbStatus, cbNovoStatus}) {
        const QSignalBlocker bloqueio(lista);
        lista->setCurrentIndex(lista->findData(situacao));
    }
}

void TfrmMudaStatusTituloEmLoteNNF::SetConta(int conta)
{
    m_buffer->Edit();
    if (conta > 0)
        m_buffer->FieldByName(QStringLiteral("fk_contacorrente"))->SetAsInteger(conta);
    else
        m_buffer->FieldByName(QStringLiteral("fk_contacorrente"))->Clear();
    m_buffer->Post();
}

bool TfrmMudaStatusTituloEmLoteNNF::PodeAvancar(QWidget* nextPage)
{
    if (nextPage == tsTitulo && Situacao() <= 0) {
        Mensagem(QStringLiteral("Selecione o Status dos Títulos antes de prosseguir."));
        cbStatus->setFocus();
        return false;
    }
    return true;
}

void TfrmMudaStatusTituloEmLoteNNF::PaginaExibida(QWidget* sheet)
{
    chequeterceirotelas::Protegido([&] {
        if (sheet == tsTitulo && PaginaAnterior() == tsBegin)
            tsTituloShow();
    });
}

void TfrmMudaStatusTituloEmLoteNNF::tsTituloShow()
{
    dbgTitulos->SetDataSource(nullptr);
    m_dsTitulos->SetDataSet(nullptr);
    TKxField* conta = m_buffer->FieldByName(QStringLiteral("fk_contacorrente"));
    m_handle->CarregaTitulos(false, Situacao(), conta->IsNull() ? 0 : conta->AsInteger(), 0,
                             RunTimeSession()->GetERPInfo()->IdEmpresa, dtpEmissaoInicial->date(),
                             dtpEmissaoFinal->date());
    m_dsTitulos->SetDataSet(m_handle->Titulos());
    dbgTitulos->SetDataSource(m_dsTitulos);
}

void TfrmMudaStatusTituloEmLoteNNF::btnMarcarTodosClick()
{
    dbgTitulos->SelectAllRows(true);
    if (m_handle->Titulos()->Active())
        m_handle->Titulos()->First();
}

void TfrmMudaStatusTituloEmLoteNNF::btnDesmarcarTodosClick()
{
    dbgTitulos->SelectAllRows(false);
    if (m_handle->Titulos()->Active())
        m_handle->Titulos()->First();
}

void TfrmMudaStatusTituloEmLoteNNF::btnMudaStatusTituloClick()
{
    using chequeterceirotelas::U;
    TKxDataSet* titulos = m_handle->Titulos();
    const QList<qint64> marcados = chequeterceirotelas::Marcados(dbgTitulos, titulos, QStringLiteral("PK_CREC"));
    if (marcados.isEmpty()) {
        Mensagem(U("Selecione ao menos 1 Título para realizar esta Operação."));
        return;
    }
    if (cbNovoStatus->currentIndex() < 0) {
        Mensagem(QStringLiteral("Selecione o Status dos Títulos antes de prosseguir."));
        return;
    }
    TInstrucaoCobrancaHandle::MudaSituacaoTitulos(marcados, cbNovoStatus->currentData().toInt(),
                                                  cbNovoStatus->currentText());
    dbgTitulos->SelectAllRows(false);
    titulos->DisableControls();
    for (qint64 chave : marcados)
        if (titulos->Locate(QStringLiteral("PK_CREC"), chave))
            titulos->Delete();
    titulos->MergeChangeLog();
    titulos->EnableControls();
    titulos->First();
    Mensagem(U("Status do(s) Título(s) alterado(s)."));
}
