#include "frmnfeeletronicannf.h"

#include "nfsetelas.h"

#include "dm.h"
#include "empresa.h"
#include "environmentpesist.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "nfeeletronicabufferhandle.h"
#include "nfeeletronicahandle.h"
#include "runtimesession.h"
#include "session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace nfsetelas;

TfrmNFEEletronicaNNF::TfrmNFEEletronicaNNF(QWidget* parent)
    : TGRFrmPadraoWizard(parent),
      m_handle(std::make_unique<TNFEEletronicaHandle>()),
      m_buffer(std::make_unique<TNFEEletronicaBufferHandle>())
{
    setObjectName(QStringLiteral("frmNFEEletronicaNNF"));
    setWindowTitle(QStringLiteral("Envio RPS - Nota Fiscal Eletrônica"));
    resize(780, 540);
    Label2->setText(QStringLiteral("Este programa gera o arquivo de exportação RPS com dados das notas selecionadas a "
                                   "partir dos filtros especificados."));
    Label2->setWordWrap(true);

    CriaSerie(this, m_serie, m_dsSerie);

    Selecionar = new QWidget(Pages);
    Selecionar->setObjectName(QStringLiteral("Selecionar"));
    Pages->addTab(Selecionar, QStringLiteral("Filtros para seleção"));
    auto* form = new QFormLayout(Selecionar);
    pkEmpresa = new QComboBox(Selecionar);
    pkEmpresa->setObjectName(QStringLiteral("pkEmpresa"));
    form->addRow(QStringLiteral("Empresa"), pkEmpresa);
    auto* caminho = new QHBoxLayout;
    edPath = new QLineEdit(Selecionar);
    edPath->setObjectName(QStringLiteral("edPath"));
    SpeedButton1 = new QToolButton(Selecionar);
    SpeedButton1->setText(QStringLiteral("..."));
    caminho->addWidget(edPath);
    caminho->addWidget(SpeedButton1);
    form->addRow(QStringLiteral("Diretório / Nome do arquivo"), caminho);
    const QDate hoje = GetDefaultConnection()->Connected() ? GetDefaultConnection()->DATE() : QDate::currentDate();
    CriaData(Selecionar, form, QStringLiteral("Data Inicial"), dataInicial, dtpDataInicial, hoje);
    CriaData(Selecionar, form, QStringLiteral("Data Final"), dataFinal, dtpDataFinal, hoje);
    dataInicial->setObjectName(QStringLiteral("dataInicial"));
    dataFinal->setObjectName(QStringLiteral("dataFinal"));
    lblSerieNota = CriaLocalizaSerie(Selecionar, QStringLiteral("lblSerieNota"), m_dsSerie);
    form->addRow(QStringLiteral("Série"), lblSerieNota);
    chValorUnitarioBruto = new QCheckBox(QStringLiteral("Demonstra valor unitário bruto"), Selecionar);
    chValorUnitarioLiquido = new QCheckBox(QStringLiteral("Demonstra valor unitário líquido"), Selecionar);
    chNumeroSeuPedido = new QCheckBox(QStringLiteral("Demonstra número (Seu Pedido)"), Selecionar);
    chEndereco = new QCheckBox(QStringLiteral("Demonstra endereço"), Selecionar);
    CkbDemoFin = new QCheckBox(QStringLiteral("Demonstrar Titulos/Venctos"), Selecionar);
    CkbDemoFin->setChecked(true);
    for (QCheckBox* c : {chValorUnitarioBruto, chValorUnitarioLiquido, chNumeroSeuPedido, chEndereco, CkbDemoFin})
        form->addRow(c);

    NotasSelecionadas = new QWidget(Pages);
    NotasSelecionadas->setObjectName(QStringLiteral("NotasSelecionadas"));
    Pages->addTab(NotasSelecionadas, QStringLiteral("Notas Selecionadas"));
    auto* notas = new QVBoxLayout(NotasSelecionadas);
    dbgNotas = new TKxDbGrid(NotasSelecionadas);
    dbgNotas->setObjectName(QStringLiteral("dbgNotas"));
    dbgNotas->SetCheckField(true);
    notas->addWidget(dbgNotas);
    m_dsRPS = new TKxDataSource(this);

    Exportacao = new QWidget(Pages);
    Exportacao->setObjectName(QStringLiteral("Exportacao"));
    Pages->addTab(Exportacao, QStringLiteral("Exportação"));
    auto* exportacao = new QVBoxLayout(Exportacao);
    lblExportar = new QLabel(Exportacao);
    lblExportar->setObjectName(QStringLiteral("lblExportar"));
    exportacao->addWidget(lblExportar);
    exportacao->addStretch(1);
    SetPaginas({tsBegin, Selecionar, NotasSelecionadas, Exportacao});

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { Protegido([this] { SpeedButton1Click(); }); });
}

TfrmNFEEletronicaNNF::~TfrmNFEEletronicaNNF()
{
    m_dsRPS->SetDataSet(nullptr);
    m_dsSerie->SetDataSet(nullptr);
}

void TfrmNFEEletronicaNNF::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    pkEmpresa->clear();
    std::unique_ptr<TKxDataSet> proprias;
    TKxDataSet* empresas = DM() ? DM()->qSelEmpresa() : nullptr;
    if (!empresas || !empresas->Active()) {
        proprias = std::make_unique<TKxDataSet>();
        proprias->SetCommandText(
            QStringLiteral("SELECT PK_EMPRESAS, NOMEEMPRESA AS NOME FROM ALLEMPRESAS ORDER BY NOMEEMPRESA"));
        proprias->Open();
        empresas = proprias.get();
    }
    for (empresas->First(); !empresas->Eof(); empresas->Next())
        pkEmpresa->addItem(empresas->FieldByName(QStringLiteral("NOME"))->AsString().trimmed(),
                           empresas->FieldByName(QStringLiteral("PK_EMPRESAS"))->AsInteger());
    const int sessao = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
    pkEmpresa->setCurrentIndex(pkEmpresa->findData(sessao));
    m_ambiente = new TEnvironmentPesist(this);
}

int TfrmNFEEletronicaNNF::EmpresaEscolhida() const
{
    return pkEmpresa->currentIndex() < 0 ? 0 : pkEmpresa->currentData().toInt();
}

void TfrmNFEEletronicaNNF::CarregaPreferencias()
{
    if (!m_ambiente)
        return;
    const QVariant empresa = m_ambiente->ReadValue(QStringLiteral("pkEmpresa"));
    if (!empresa.isNull() && pkEmpresa->findData(empresa.toInt()) >= 0)
        pkEmpresa->setCurrentIndex(pkEmpresa->findData(empresa.toInt()));
    const QVariant caminho = m_ambiente->ReadValue(QStringLiteral("edPath"));
    if (!caminho.isNull() && edPath->text().trimmed().isEmpty())
        edPath->setText(caminho.toString());
}

void TfrmNFEEletronicaNNF::SalvaPreferencias()
{
    if (!m_ambiente)
        return;
    m_ambiente->SetValue(QStringLiteral("pkEmpresa"), QStringLiteral("integer"), EmpresaEscolhida());
    m_ambiente->SetValue(QStringLiteral("edPath"), QStringLiteral("string"), edPath->text());
    m_ambiente->Save();
}

void TfrmNFEEletronicaNNF::SpeedButton1Click()
{
    const QString nome = QFileDialog::getSaveFileName(this, QString(), edPath->text(),
                                                      QStringLiteral("Arquivos texto (*.txt);;Todos os arquivos (*)"));
    if (nome.isEmpty())
        return;
    edPath->setText(nome.contains(QLatin1Char('.')) ? nome : nome + QStringLiteral(".TXT"));
}

bool TfrmNFEEletronicaNNF::PodeAvancar(QWidget* nextPage)
{
    if (Pages->currentWidget() == NotasSelecionadas)
        return m_buffer->Notas()->Active();
    if (Pages->currentWidget() != Selecionar)
        return true;
    bool ok = true;
    const auto falha = [&ok](const QString& texto, QWidget* foco) {
        Mensagem(texto, 0);
        if (foco && ok)
            foco->setFocus();
        ok = false;
    };
    if (edPath->text().trimmed().isEmpty())
        falha(QStringLiteral("Diretório / Nome do arquivo está em branco."), edPath);
    const QDate inicial = DataDe(dataInicial);
    const QDate final_ = DataDe(dataFinal);
    if (!DataVazia(dataInicial)) {
        if (inicial.isValid() && inicial.toString(QStringLiteral("MM/yyyy")) !=
                                     QDate::currentDate().toString(QStringLiteral("MM/yyyy"))
            && Pergunta(QStringLiteral("Data Inicial informada é diferente do mês corrente.\r\nDeseja continuar ?"))
                   != IDYES)
            ok = false;
    } else {
        falha(QStringLiteral("Insira a Data inicial."), dataInicial);
    }
    if (DataVazia(dataFinal))
        falha(QStringLiteral("Insira a Data final."), dataFinal);
    if (inicial.isValid() && final_.isValid()) {
        const QDate servidor = GetDefaultConnection()->DATE();
        if (inicial > final_)
            falha(QStringLiteral("Data final não pode ser menor que a data inicial."), dataInicial);
        if (inicial > servidor)
            falha(QStringLiteral("Data inicial não pode ser maior que a data de hoje."), dataInicial);
        if (final_ > servidor)
            falha(QStringLiteral("Data final não pode ser maior que a data de hoje."), dataFinal);
    } else if (!DataVazia(dataInicial) && !DataVazia(dataFinal)) {
        falha(QStringLiteral("-Data inválida."), inicial.isValid() ? dataFinal : dataInicial);
    }
    if (EmpresaEscolhida() == 0)
        falha(QStringLiteral("Selecione uma empresa."), pkEmpresa);
    return ok;
}

void TfrmNFEEletronicaNNF::PaginaExibida(QWidget* sheet)
{
    TGRFrmPadraoWizard::PaginaExibida(sheet);
    // A written file is not written again without loading the notes again.
    if (sheet == NotasSelecionadas && PaginaAnterior() == Exportacao && !m_buffer->Notas()->Active())
        DesabilitaBotoes({bwAvancar});
    else if (!BotoesPermitidos().contains(bwAvancar))
        HabilitaBotoes({bwAvancar});
    if (sheet == Selecionar) {
        if (PaginaAnterior() == tsBegin)
            CarregaPreferencias();
        else if (PaginaAnterior() == NotasSelecionadas && !m_buffer->Notas()->Active())
            m_buffer->Notas()->Open();
    } else if (sheet == NotasSelecionadas) {
        if (PaginaAnterior() != Exportacao)
            Protegido([this] { NotasSelecionadasShow(); });
    } else if (sheet == Exportacao) {
        Protegido([this] { ExportacaoShow(); });
    }
}

void TfrmNFEEletronicaNNF::NotasSelecionadasShow()
{
    if (edPath->text().trimmed().isEmpty())
        return;
    TNFEEletronicaHandle* h = m_handle.get();
    h->DataInicial = DataDe(dataInicial);
    h->DataFinal = DataDe(dataFinal);
    h->Empresa = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
    h->ArquivoRPS = edPath->text().trimmed();
    h->Serie = m_serie->FieldByName(QStringLiteral("FK_SERIENOTA"))->AsString();
    h->DemonstraValorBruto = chValorUnitarioBruto->isChecked();
    h->DemonstraValorLiquido = chValorUnitarioLiquido->isChecked();
    h->DemonstraSeuPedido = chNumeroSeuPedido->isChecked();
    h->DemonstraEndereco = chEndereco->isChecked();
    h->DemonstraTitulos = CkbDemoFin->isChecked();
    TKxDataSet* notas = m_buffer->Notas();
    m_dsRPS->SetDataSet(nullptr);
    if (!notas->Active())
        notas->Open();
    notas->EmptyDataSet();
    h->Notas = notas;
    h->CarregaNotas();
    notas->FieldByName(QStringLiteral("TotalServico"))->DisplayFormat = ValueMask();
    m_dsRPS->SetDataSet(notas);
    dbgNotas->SetDataSource(m_dsRPS);
    dbgNotas->RebuildColumns();
}

void TfrmNFEEletronicaNNF::ExportacaoShow()
{
    TKxDataSet* notas = m_buffer->Notas();
    const struct TFecha {
        TKxDataSet* n;
        ~TFecha() { n->Close(); }
    } fecha{notas};
    if (!notas->Active() || notas->IsEmpty()) {
        Mensagem(QStringLiteral("Não existem registros para exportar."), 0);
        lblExportar->setText(QStringLiteral("Nenhum arquivo gerado."));
        return;
    }
    m_handle->GeraArquivoRPS();
    lblExportar->setText(QStringLiteral("Arquivo gerado com %1 registro(s)").arg(m_handle->Registros));
    SalvaPreferencias();
}
