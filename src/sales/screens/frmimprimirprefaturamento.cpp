#include "frmimprimirprefaturamento.h"

#include "dlgselprinter.h"
#include "frmpreviewprefaturamentonnf.h"
#include "impressaoresumoprefaturamento.h"
#include "prefaturamentofacade.h"

#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprintertext.h"
#include "kxprotege.h"
#include "sqlcomando.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace frmimprimirprefaturamento {

const QString kMarcar = QStringLiteral("&Marcar todos");
const QString kDesmarcar = QStringLiteral("&Desmarcar Todos");

}  // namespace frmimprimirprefaturamento

std::function<void(const QString&)> TFrmImprimirPreFaturamento::MostraPreview = [](const QString& arquivo) {
    TFrmPreviewPreFaturamentoNNF::Executa(arquivo);
};

TFrmImprimirPreFaturamento::TFrmImprimirPreFaturamento(QWidget* parent)
    : TFormPadraoGeral(parent), m_resumo(std::make_unique<TImpressaoResumoPreFaturamento>()),
      m_impressora(std::make_unique<TKxPrinterText>())
{
    using namespace frmimprimirprefaturamento;
    setObjectName(QStringLiteral("FrmImprimirPreFaturamento"));
    setWindowTitle(QStringLiteral("Imprimir Pré Faturamento"));
    resize(760, 480);
    auto* layout = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    const auto rotulado = [&](const QString& rotulo, QWidget* controle) {
        auto* coluna = new QVBoxLayout;
        coluna->addWidget(new QLabel(rotulo, this));
        coluna->addWidget(controle);
        topo->addLayout(coluna);
    };
    ldblkEmpresa = new QComboBox(this);
    ldblkEmpresa->setObjectName(QStringLiteral("ldblkEmpresa"));
    ldblkEmpresa->setMinimumWidth(220);
    if (EmpresaSessao) {
        const TKxEmpresaSessao empresa = EmpresaSessao();
        ldblkEmpresa->addItem(QString::number(empresa.IdEmpresa) + QStringLiteral(" - ") + empresa.NomeEmpresa,
                              empresa.IdEmpresa);
    }
    rotulado(QStringLiteral("Empresa"), ldblkEmpresa);
    for (QDateEdit** data : {&EdtDataIni, &EdtDataFim}) {
        *data = new QDateEdit(QDate::currentDate(), this);
        (*data)->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        (*data)->setCalendarPopup(true);
    }
    EdtDataIni->setObjectName(QStringLiteral("EdtDataIni"));
    EdtDataFim->setObjectName(QStringLiteral("EdtDataFim"));
    rotulado(QStringLiteral("Data Inicial"), EdtDataIni);
    rotulado(QStringLiteral("Data Final"), EdtDataFim);
    SpbSeleciona = new QPushButton(QStringLiteral("&Selecionar "), this);
    SpbSeleciona->setObjectName(QStringLiteral("SpbSeleciona"));
    spSolicitar = new QPushButton(QStringLiteral("&Imprimir"), this);
    spSolicitar->setObjectName(QStringLiteral("spSolicitar"));
    BtnMarcar = new QPushButton(kMarcar, this);
    BtnMarcar->setObjectName(QStringLiteral("BtnMarcar"));
    BtnMarcar->setToolTip(QStringLiteral("Marcar/Desmarcar todos"));
    topo->addStretch();
    for (QPushButton* b : {SpbSeleciona, spSolicitar, BtnMarcar})
        topo->addWidget(b, 0, Qt::AlignBottom);
    layout->addLayout(topo);

    auto* painel = new QGroupBox(QStringLiteral("Contratos"), this);
    auto* painelLayout = new QVBoxLayout(painel);
    KXDBGPreFaturamento = new QTableWidget(0, 5, painel);
    KXDBGPreFaturamento->setObjectName(QStringLiteral("KXDBGPreFaturamento"));
    KXDBGPreFaturamento->setHorizontalHeaderLabels({QStringLiteral("Seleciona"), QStringLiteral("Nº Contrato"),
                                                    QStringLiteral("Cliente"), QStringLiteral("Nome"),
                                                    QStringLiteral("Data Faturamento")});
    KXDBGPreFaturamento->horizontalHeader()->setStretchLastSection(true);
    KXDBGPreFaturamento->setEditTriggers(QAbstractItemView::NoEditTriggers);
    KXDBGPreFaturamento->setSelectionBehavior(QAbstractItemView::SelectRows);
    painelLayout->addWidget(KXDBGPreFaturamento);
    layout->addWidget(painel, 1);

    connect(SpbSeleciona, &QPushButton::clicked, this, [this] { KxProtege([this] { Seleciona(); }); });
    connect(BtnMarcar, &QPushButton::clicked, this, [this] { KxProtege([this] { MarcaTodos(); }); });
    connect(spSolicitar, &QPushButton::clicked, this, [this] { KxProtege([this] { Imprimir(); }); });
}

TFrmImprimirPreFaturamento::~TFrmImprimirPreFaturamento() = default;

void TFrmImprimirPreFaturamento::MostraContratos()
{
    TKxClientDataSet* contratos = m_resumo->Contratos();
    KXDBGPreFaturamento->setRowCount(0);
    int linha = 0;
    for (contratos->First(); !contratos->Eof(); contratos->Next(), ++linha) {
        KXDBGPreFaturamento->insertRow(linha);
        auto* marca = new QTableWidgetItem;
        marca->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        marca->setCheckState(Qt::Unchecked);
        marca->setData(Qt::UserRole, contratos->FieldByName(QStringLiteral("fk_ContratoServico"))->AsInteger());
        KXDBGPreFaturamento->setItem(linha, 0, marca);
        int coluna = 1;
        for (const char* nome : {"NumeroContrato", "fk_CliFor", "Nome", "DataFaturamento"})
            KXDBGPreFaturamento->setItem(
                linha, coluna++, new QTableWidgetItem(contratos->FieldByName(QString::fromLatin1(nome))->DisplayText()));
    }
    contratos->First();
    BtnMarcar->setText(frmimprimirprefaturamento::kMarcar);
}

void TFrmImprimirPreFaturamento::Seleciona()
{
    std::unique_ptr<TKxDataSet> linhas =
        TPreFaturamentoFacade::SqlPreFaturamentoPeriodo(EdtDataIni->date(), EdtDataFim->date()).CriaQuery();
    linhas->Open();
    m_resumo->CarregaTabelas(linhas.get());
    MostraContratos();
}

void TFrmImprimirPreFaturamento::MarcaTodos()
{
    using namespace frmimprimirprefaturamento;
    if (KXDBGPreFaturamento->rowCount() == 0)
        return;
    const bool marca = BtnMarcar->text() == kMarcar;
    for (int i = 0; i < KXDBGPreFaturamento->rowCount(); ++i)
        KXDBGPreFaturamento->item(i, 0)->setCheckState(marca ? Qt::Checked : Qt::Unchecked);
    BtnMarcar->setText(marca ? kDesmarcar : kMarcar);
    KXDBGPreFaturamento->setCurrentCell(0, 0);
    KXDBGPreFaturamento->setFocus();
}

QList<int> TFrmImprimirPreFaturamento::Marcados() const
{
    QList<int> marcados;
    for (int i = 0; i < KXDBGPreFaturamento->rowCount(); ++i)
        if (KXDBGPreFaturamento->item(i, 0)->checkState() == Qt::Checked)
            marcados << KXDBGPreFaturamento->item(i, 0)->data(Qt::UserRole).toInt();
    return marcados;
}

void TFrmImprimirPreFaturamento::Imprimir()
{
    if (KXDBGPreFaturamento->rowCount() == 0) {
        Mensagem(QStringLiteral("Não existe contrato para imprimir"));
        throw EKxAbort();
    }
    const QList<int> marcados = Marcados();
    if (marcados.isEmpty()) {
        Mensagem(QStringLiteral("Selecione os contratos."));
        throw EKxAbort();
    }
    std::unique_ptr<TKxDataSet> empresa =
        TPreFaturamentoFacade::SqlEmpresa(ldblkEmpresa->currentData().toInt()).CriaQuery();
    empresa->Open();
    m_resumo->Empresa.clear();
    if (!empresa->IsEmpty())
        for (int i = 0; i < empresa->FieldCount(); ++i)
            m_resumo->Empresa.insert(empresa->Fields(i)->FieldName().toUpper(), empresa->Fields(i)->Value());

    if (Pergunta(QStringLiteral("Deseja visualizar o preview ?")) == IDYES) {
        const QString nome = KxArquivoPreviewTemporario(QStringLiteral("PreFatTemp"));
        m_impressora->FileName = nome;
        try {
            m_resumo->Imprime(*m_impressora, marcados);
        } catch (...) {
            QFile::remove(nome);
            throw;
        }
        MostraPreview(nome);
        return;
    }
    TDlgSelPrinter dialogo;
    dialogo.PrinterText = m_impressora.get();
    if (!dialogo.Execute(this))
        return;
    m_impressora->FileName.clear();
    m_resumo->Imprime(*m_impressora, marcados);
}

void TFrmImprimirPreFaturamento::ImprimeAutomatico(TKxClientDataSet* preFaturamentos)
{
    m_resumo->CarregaTabelas(preFaturamentos);
    MostraContratos();
    for (int i = 0; i < KXDBGPreFaturamento->rowCount(); ++i)
        KXDBGPreFaturamento->item(i, 0)->setCheckState(Qt::Checked);
    spSolicitar->click();
}

void TFrmImprimirPreFaturamento::Executa(TKxClientDataSet* preFaturamentos)
{
    TFrmImprimirPreFaturamento form;
    form.CreateForm();
    form.ImprimeAutomatico(preFaturamentos);
}
