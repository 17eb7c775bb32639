#include "frmprocessarrecebimento.h"

#include "processarrecebimentohandle.h"

#include "telasdocumento.h"

#include "notaentrada.h"

#include "erpinfo.h"
#include "grfrmpadraowizardpaginas.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxrounding.h"
#include "runtimesession.h"
#include "screenregistry.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frmprocessarrecebimento {

// The incoming-note screen, opened on a note from these wizards.
constexpr char kTelaNota[] = "TfrmNotaEntrada";

QPushButton* Botao(const QString& texto, const char* nome, QWidget* pai)
{
    auto* botao = new QPushButton(texto, pai);
    botao->setObjectName(QString::fromLatin1(nome));
    return botao;
}

} // namespace frmprocessarrecebimento

TFrmProcessarRecebimento::TFrmProcessarRecebimento(int tipo, const QString& textoFiltros, QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_tipo(tipo), m_handle(std::make_unique<TProcessarRecebimentoHandle>())
{
    using namespace frmprocessarrecebimento;
    using telasdocumento::Protegido;
    resize(820, 560);
    m_dsNotas = new TKxDataSource(this);

    Label2->setText(textoFiltros);
    auto* inicio = wizardpaginas::Layout(tsBegin);
    auto* filtros = new QGroupBox(QStringLiteral(" Filtros "), tsBegin);
    auto* campos = new QFormLayout(filtros);
    edtEmpresa = new QLineEdit(filtros);
    edtEmpresa->setObjectName(QStringLiteral("edtEmpresa"));
    edtEmpresa->setReadOnly(true);
    edtEmpresa->setEnabled(false);
    campos->addRow(QStringLiteral("Empresa"), edtEmpresa);
    dtpEmissao = new QDateEdit(filtros);
    dtpEmissao->setObjectName(QStringLiteral("dtpEmissao"));
    dtpEmissao->setCalendarPopup(true);
    dtpEmissao->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    campos->addRow(QString::fromUtf8("Emissão até"), dtpEmissao);
    inicio->addWidget(filtros);
    inicio->addStretch(1);

    tbsNotas = wizardpaginas::NovaPagina(Pages, QStringLiteral("Selecione as Notas a serem Recebidas"), "tbsNotas");
    gridNotas = wizardpaginas::Grade(
        tbsNotas, "gridNotas", m_dsNotas,
        {wizardpaginas::Coluna("pk_pedidoNota", "Código", 70), wizardpaginas::Coluna("numero", "Número", 80),
         wizardpaginas::Coluna("nome", "Fornecedor", 260), wizardpaginas::Coluna("dataGeracao", "Data", 80),
         wizardpaginas::Coluna("CondPagto", "Condição Pagto.", 140),
         wizardpaginas::Coluna("totalGeral", "Total Geral", 100)});
    wizardpaginas::Layout(tbsNotas)->addWidget(gridNotas, 1);
    auto* botoes = new QHBoxLayout;
    btnEditarNota = Botao(QStringLiteral("&Editar Nota"), "btnEditarNota", tbsNotas);
    btnProcessar = Botao(QStringLiteral("&Processar Recebimento"), "btnProcessar", tbsNotas);
    botoes->addWidget(btnEditarNota);
    botoes->addWidget(btnProcessar);
    botoes->addStretch(1);
    wizardpaginas::Layout(tbsNotas)->addLayout(botoes);
    // Editing waits for the incoming-note screen.
    btnEditarNota->setVisible(TScreenRegistry::IsRegistered(QString::fromLatin1(kTelaNota)));

    tbsProcessamento = wizardpaginas::NovaPagina(Pages, QStringLiteral("Processamento"), "tbsProcessamento");
    wizardpaginas::Layout(tbsProcessamento)
        ->addWidget(new QLabel(QStringLiteral("Clique em Finalizar para concluir o processo de Recebimento."),
                               tbsProcessamento));
    wizardpaginas::Layout(tbsProcessamento)->addStretch(1);

    connect(btnEditarNota, &QPushButton::clicked, this, Protegido([this] { EditarNota(); }));
    connect(btnProcessar, &QPushButton::clicked, this, Protegido([this] { ProcessarRecebimento(); }));
}

TFrmProcessarRecebimento::~TFrmProcessarRecebimento()
{
    m_dsNotas->SetDataSet(nullptr);
}

void TFrmProcessarRecebimento::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    dtpEmissao->setDate(QDate::currentDate());
    const TERPInfo* info = RunTimeSession()->GetERPInfo();
    edtEmpresa->setText(QString::number(info->IdEmpresa) + QStringLiteral(" - ") + info->NomeEmpresa);
}

void TFrmProcessarRecebimento::PaginaExibida(QWidget* sheet)
{
    if (sheet == tbsNotas)
        telasdocumento::Protegido([this] { CarregaNotas(); })();
}

void TFrmProcessarRecebimento::CarregaNotas()
{
    m_dsNotas->SetDataSet(nullptr);
    m_handle->CarregaNotas(RunTimeSession()->GetERPInfo()->IdEmpresa, m_tipo, dtpEmissao->date());
    if (TKxField* total = m_handle->Notas()->FindField(QStringLiteral("totalGeral")))
        total->DisplayFormat = ValueMask();
    m_handle->LigaNotas(m_dsNotas);
    gridNotas->Rebind();
    AtualizaBotoes();
}

void TFrmProcessarRecebimento::AtualizaBotoes()
{
    // Nothing to edit or receive without a current note.
    const bool temNota = m_handle->NotaAtual() != 0;
    btnEditarNota->setEnabled(temNota);
    btnProcessar->setEnabled(temNota);
}

qint64 TFrmProcessarRecebimento::NotaSelecionada() const
{
    const qint64 chave = m_handle->NotaAtual();
    if (chave == 0)
        throw EKxError(TProcessarRecebimentoHandle::MsgSemNota);
    return chave;
}

void TFrmProcessarRecebimento::EditarNota()
{
    const qint64 chave = NotaSelecionada();
    QAction* acao = telasdocumento::AcaoHabilitada(QStringLiteral("actNotaEntrada"));
    if (!acao)
        throw EKxError(QString::fromUtf8("-A tela de notas de entrada não está disponível."));
    TNotaEntrada nota;
    if (!nota.LoadByPk(chave) || nota.IsEmpty())
        throw EKxError(TProcessarRecebimentoHandle::MsgSemNota);
    // Opened from a receipt wizard: editable, without receipts of its own.
    nota.setProperty("Parametro", 3);
    telasdocumento::AbreNaAcao(acao, &nota);
}
