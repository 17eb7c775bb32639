#include "frmanalisecreditonnf.h"

#include "analisecreditobufferhandle.h"

#include "checkacess.h"
#include "cooperador.h"
#include "empresa.h"
#include "erpinfo.h"
#include "kxclientdataset.h"
#include "kxdatasource.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <exception>

std::function<void(TfrmAnaliseCreditoNNF&)> TfrmAnaliseCreditoNNF::ExibeModal = [](TfrmAnaliseCreditoNNF& form) {
    form.exec();
};

TfrmAnaliseCreditoNNF::TfrmAnaliseCreditoNNF(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_buffer(std::make_unique<TAnaliseCreditoBufferHandle>())
{
    setObjectName(QStringLiteral("frmAnaliseCreditoNNF"));
    setWindowTitle(QStringLiteral("Análise de Crédito"));
    resize(560, 480);
    m_dsBuffer = new TKxDataSource(this);

    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Análise de Crédito"));
    Label2->setText(QStringLiteral("Informe o cliente para a análise de crédito."));
    auto* inicio = static_cast<QVBoxLayout*>(tsBegin->layout());
    auto* campos = new QFormLayout;
    edtCliente = new TKxLocateCode(tsBegin);
    edtCliente->setObjectName(QStringLiteral("edtCliente"));
    edtCliente->SetCaption(QStringLiteral("Código Cliente"));
    edtCliente->LocateTable = QStringLiteral("AllCliFor");
    edtCliente->SetLocateKeyField(QStringLiteral("Pk_CliFor"));
    edtCliente->SetLocateSearchFields(QStringLiteral("Nome"));
    edtCliente->LocateListFields = QStringLiteral("Cpf, NomeResumido");
    edtCliente->SetLocateWhere(QStringLiteral("Cliente = '1'"));
    campos->addRow(edtCliente);
    inicio->addLayout(campos);
    inicio->addStretch(1);

    tsDados = new QWidget;
    tsDados->setObjectName(QStringLiteral("tsDados"));
    auto* dados = new QVBoxLayout(tsDados);
    grdDados = new QTableWidget(0, 2, tsDados);
    grdDados->setObjectName(QStringLiteral("grdDados"));
    grdDados->horizontalHeader()->hide();
    grdDados->verticalHeader()->hide();
    grdDados->horizontalHeader()->setStretchLastSection(true);
    grdDados->setColumnWidth(0, 220);
    grdDados->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dados->addWidget(grdDados);
    Pages->addTab(tsDados, QStringLiteral("&Dados"));
}

TfrmAnaliseCreditoNNF::~TfrmAnaliseCreditoNNF()
{
    m_dsBuffer->SetDataSet(nullptr);
}

void TfrmAnaliseCreditoNNF::Executa(qint64 cliente)
{
    // Other screens open it directly: the user's right is checked here as the
    // menu would.
    TCheckAcess* acesso = CheckAcess();
    if (!acesso->Ativo() || !acesso->TemAcesso(QStringLiteral("actAnaliseCredito"))) {
        Mensagem(QStringLiteral("Atenção!\r\rO Cooperador ") + GetCooperador()->Nome().trimmed()
                     + QStringLiteral(" não tem\racesso a este Formulário"),
                 0);
        return;
    }
    TfrmAnaliseCreditoNNF form;
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.CreateForm();
    form.m_buffer->SetCliente(cliente);
    ExibeModal(form);
}

void TfrmAnaliseCreditoNNF::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    m_dsBuffer->SetDataSet(m_buffer->Buffer());
    edtCliente->SetDataSource(m_dsBuffer);
    edtCliente->SetDataField(QStringLiteral("fk_CliFor"));
}

bool TfrmAnaliseCreditoNNF::PodeAvancar(QWidget* nextPage)
{
    if (nextPage != tsDados)
        return true;
    if (m_buffer->Cliente() > 0)
        return true;
    Mensagem(QStringLiteral("Informe o cliente."));
    edtCliente->setFocus();
    return false;
}

void TfrmAnaliseCreditoNNF::PaginaExibida(QWidget* sheet)
{
    if (sheet != tsDados || m_buffer->Cliente() <= 0)
        return;
    KxProtege([&] {
        MostraDados();
    });
}

void TfrmAnaliseCreditoNNF::MostraDados()
{
    grdDados->setRowCount(0);
    const qint64 cliente = m_buffer->Cliente();
    if (cliente <= 0)
        return;
    const TAnaliseCreditoDados dados =
        TAnaliseCreditoBufferHandle::Calcula(RunTimeSession()->GetERPInfo()->IdEmpresa, cliente);
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    const bool usaLimite = empresa && empresa->Active() && !empresa->IsEmpty()
                           && empresa->GetPrefComercial()->GetFieldAsBoolean(TPrefComercial::utilizarLimiteCredito);
    if (usaLimite && dados.LimiteCredito < TKxDecimal())
        Mensagem(QStringLiteral("Valor de limite de crédito inconsistente!"));
    for (const auto& [rotulo, valor] : TAnaliseCreditoBufferHandle::Linhas(dados)) {
        const int linha = grdDados->rowCount();
        grdDados->insertRow(linha);
        grdDados->setItem(linha, 0, new QTableWidgetItem(rotulo));
        auto* item = new QTableWidgetItem(valor);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grdDados->setItem(linha, 1, item);
    }
}
