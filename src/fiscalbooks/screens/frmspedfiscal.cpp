#include "frmspedfiscal.h"

#include "empresa.h"
#include "environmentpesist.h"
#include "kxeditnum.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxvalues.h"
#include "lookupform.h"
#include "runtimesession.h"
#include "session.h"
#include "spedfiscalhandle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

std::function<QString(QWidget*, const QString&, const QString&, const QString&)> TFrmSpedFiscal::EscolheArquivo =
    [](QWidget* parent, const QString& titulo, const QString& filtro, const QString& inicial) {
        return QFileDialog::getSaveFileName(parent, titulo, inicial, filtro, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };

std::function<int()> TFrmSpedFiscal::EmpresaSessao = [] {
    return RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
};

namespace {

const QString kFiltroTexto = QStringLiteral("Texto (*.txt)");

QWidget* ComBotao(QLineEdit* edit, QPushButton* botao)
{
    auto* linha = new QWidget;
    auto* h = new QHBoxLayout(linha);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(edit, 1);
    h->addWidget(botao);
    return linha;
}

TKxEditNum* EditValor(QWidget* parent, const char* nome)
{
    auto* e = new TKxEditNum(parent);
    e->setObjectName(QString::fromLatin1(nome));
    e->setText(QStringLiteral("0,00"));
    return e;
}

} // namespace

TFrmSpedFiscal::TFrmSpedFiscal(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("FrmSpedFiscal"));
    setWindowTitle(QStringLiteral("SPED - Fiscal"));
    resize(720, 520);

    // Sped Fiscal
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Exportação de dados para o SPED"));
    Label2->hide();
    auto* parametros = new QGroupBox(QStringLiteral("Parâmetros"), tsBegin);
    auto* form = new QFormLayout(parametros);
    DataIni = new QDateEdit(parametros);
    DataIni->setObjectName(QStringLiteral("DataIni"));
    DataFin = new QDateEdit(parametros);
    DataFin->setObjectName(QStringLiteral("DataFin"));
    for (QDateEdit* d : {DataIni, DataFin}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    auto* periodo = new QWidget(parametros);
    auto* hp = new QHBoxLayout(periodo);
    hp->setContentsMargins(0, 0, 0, 0);
    hp->addWidget(DataIni);
    hp->addWidget(new QLabel(QStringLiteral("a"), periodo));
    hp->addWidget(DataFin);
    hp->addStretch(1);
    form->addRow(QStringLiteral("Periodo de:"), periodo);
    JvFilenameDestino = new QLineEdit(parametros);
    JvFilenameDestino->setObjectName(QStringLiteral("JvFilenameDestino"));
    btnDestino = new QPushButton(QStringLiteral("..."), parametros);
    form->addRow(QStringLiteral("Arquivo Destino"), ComBotao(JvFilenameDestino, btnDestino));
    rbOriginal = new QRadioButton(QStringLiteral("0 - Remessa de Arquivo Original"), parametros);
    rbOriginal->setObjectName(QStringLiteral("rbOriginal"));
    rbSubstituto = new QRadioButton(QStringLiteral("1 - Remessa de Arquivo Substituto"), parametros);
    rbSubstituto->setObjectName(QStringLiteral("rbSubstituto"));
    rbOriginal->setChecked(true);
    auto* finalidade = new QWidget(parametros);
    auto* hf = new QHBoxLayout(finalidade);
    hf->setContentsMargins(0, 0, 0, 0);
    hf->addWidget(rbOriginal);
    hf->addWidget(rbSubstituto);
    form->addRow(QStringLiteral("Finalidade:"), finalidade);
    JvFilenameFiscal = new QLineEdit(parametros);
    JvFilenameFiscal->setObjectName(QStringLiteral("JvFilenameFiscal"));
    btnFiscal = new QPushButton(QStringLiteral("..."), parametros);
    form->addRow(QStringLiteral("Arquivo Fiscal"), ComBotao(JvFilenameFiscal, btnFiscal));
    edCtaContabil = new QLineEdit(parametros);
    edCtaContabil->setObjectName(QStringLiteral("edCtaContabil"));
    form->addRow(QStringLiteral("Conta Contábil (Registro H010)"), edCtaContabil);
    chkC170 = new QCheckBox(QStringLiteral("Forçar criação Itens dos documentos (C170)"), parametros);
    chkC170->setObjectName(QStringLiteral("chkC170"));
    CkbFatura = new QCheckBox(QStringLiteral("Força criação das Faturas (C140 , C141 )"), parametros);
    CkbFatura->setObjectName(QStringLiteral("CkbFatura"));
    CkbInventario = new QCheckBox(QStringLiteral("Gerar Bloco de Inventario"), parametros);
    CkbInventario->setObjectName(QStringLiteral("CkbInventario"));
    CkbInventario->setChecked(true);
    CkbPrimeiraEntrega = new QCheckBox(QStringLiteral("1º Entrega do SPED"), parametros);
    CkbPrimeiraEntrega->setObjectName(QStringLiteral("CkbPrimeiraEntrega"));
    for (QCheckBox* c : {chkC170, CkbFatura, CkbInventario, CkbPrimeiraEntrega})
        form->addRow(c);
    MotInventario = new QComboBox(parametros);
    MotInventario->setObjectName(QStringLiteral("MotInventario"));
    MotInventario->addItems(
        {QStringLiteral("01 - No final no período"),
         QStringLiteral("02 - Na mudança de forma de tributação da temporária e outras situaçõesmercadoria (ICMS)"),
         QStringLiteral("03 - Na solicitação da baixa cadastral, paralisação temporária e outras situações"),
         QStringLiteral("04 - Na alteração de regime de pagamento – condição do contribuinte"),
         QStringLiteral("05 - Por determinação dos fiscos")});
    MotInventario->setCurrentIndex(0);
    form->addRow(QStringLiteral("Motivo Inventátio "), MotInventario);
    auto* pagina = static_cast<QVBoxLayout*>(tsBegin->layout());
    pagina->addWidget(parametros);
    pagina->addStretch(1);

    // IPI
    tsIPI = new QWidget(Pages);
    tsIPI->setObjectName(QStringLiteral("tsIPI"));
    auto* formIpi = new QFormLayout(tsIPI);
    cboApuracaoIPI = new QComboBox(tsIPI);
    cboApuracaoIPI->setObjectName(QStringLiteral("cboApuracaoIPI"));
    cboApuracaoIPI->addItems({QStringLiteral("0 - Mensal"), QStringLiteral("1 - Decendial")});
    formIpi->addRow(QStringLiteral("Apuração de IPI (Registro C170 / E500)"), cboApuracaoIPI);
    KxEditNumOutDebIPI = EditValor(tsIPI, "KxEditNumOutDebIPI");
    formIpi->addRow(QStringLiteral("Outros Débitos do IPI (Registro E520 - Campo 05)"), KxEditNumOutDebIPI);
    KxEditNumOutCredIPI = EditValor(tsIPI, "KxEditNumOutCredIPI");
    formIpi->addRow(QStringLiteral("Outros Créditos do IPI (Registro E520 - Campo 06)"), KxEditNumOutCredIPI);
    KxEditNumSaldoIPI = EditValor(tsIPI, "KxEditNumSaldoIPI");
    formIpi->addRow(QStringLiteral("IPI Competência Anterior (Registro E520)"), KxEditNumSaldoIPI);
    KxLAjuste = new QLineEdit(tsIPI);
    KxLAjuste->setObjectName(QStringLiteral("KxLAjuste"));
    KxLAjuste->setMaxLength(2);
    LookUpForm1 = new TLookUpForm(tsIPI);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->SetSQL({QStringLiteral("SELECT * FROM SPEDCODAJUSTEAPURACAO")});
    LookUpForm1->ReturnFromField = QStringLiteral("PK_SPEDCODAJUSTEAPURACAO");
    LookUpForm1->SetReturnToEdit(KxLAjuste);
    LookUpForm1->AfterExecute = [this](TLookUpForm* busca) {
        m_descricaoAjuste = busca->GetFieldValue(QStringLiteral("Descricao"));
    };
    auto* ajuste = new QWidget(tsIPI);
    auto* ha = new QHBoxLayout(ajuste);
    ha->setContentsMargins(0, 0, 0, 0);
    ha->addWidget(KxLAjuste);
    ha->addWidget(LookUpForm1);
    ha->addStretch(1);
    formIpi->addRow(QStringLiteral("Ajuste Apuração (Registro E530 - Campo 04)"), ajuste);
    Pages->addTab(tsIPI, QStringLiteral("IPI"));

    // ECF
    tsECF = new QWidget(Pages);
    tsECF->setObjectName(QStringLiteral("tsECF"));
    auto* colunaEcf = new QVBoxLayout(tsECF);
    JvFilenameECF = new QLineEdit(tsECF);
    JvFilenameECF->setObjectName(QStringLiteral("JvFilenameECF"));
    btnECF = new QPushButton(QStringLiteral("..."), tsECF);
    colunaEcf->addWidget(new QLabel(QStringLiteral("Arquivo ECF"), tsECF));
    colunaEcf->addWidget(ComBotao(JvFilenameECF, btnECF));
    colunaEcf->addWidget(new QLabel(QStringLiteral("Arquivos ECF"), tsECF));
    lstECF = new QListWidget(tsECF);
    lstECF->setObjectName(QStringLiteral("lstECF"));
    colunaEcf->addWidget(lstECF, 1);
    auto* grp1 = new QGroupBox(tsECF);
    grp1->setObjectName(QStringLiteral("grp1"));
    auto* formAliq = new QFormLayout(grp1);
    EdtAliqPis = EditValor(grp1, "EdtAliqPis");
    EdtAliqCofins = EditValor(grp1, "EdtAliqCofins");
    formAliq->addRow(QStringLiteral("Aliq. PIS"), EdtAliqPis);
    formAliq->addRow(QStringLiteral("Aliq. COFINS"), EdtAliqCofins);
    colunaEcf->addWidget(grp1);
    Pages->addTab(tsECF, QStringLiteral("ECF"));

    // Exportar
    tsExportar = new QWidget(Pages);
    tsExportar->setObjectName(QStringLiteral("tsExportar"));
    auto* colunaExp = new QVBoxLayout(tsExportar);
    lblResultado = new QLabel(tsExportar);
    lblResultado->setObjectName(QStringLiteral("lblResultado"));
    colunaExp->addWidget(lblResultado);
    colunaExp->addStretch(1);
    Pages->addTab(tsExportar, QStringLiteral("Exportar"));
    SetPaginas({tsBegin, tsIPI, tsECF, tsExportar});

    connect(chkC170, &QCheckBox::toggled, CkbFatura, &QCheckBox::setChecked);
    connect(btnDestino, &QPushButton::clicked, this, [this] {
        const QString f = EscolheArquivo(this, QStringLiteral("Destino"), kFiltroTexto, JvFilenameDestino->text());
        if (!f.isEmpty())
            JvFilenameDestino->setText(f);
    });
    connect(btnFiscal, &QPushButton::clicked, this, [this] {
        const QString f = EscolheArquivo(this, QStringLiteral("Fiscal"), kFiltroTexto, JvFilenameFiscal->text());
        if (!f.isEmpty())
            JvFilenameFiscal->setText(f);
    });
    connect(btnECF, &QPushButton::clicked, this, [this] {
        const QString f = EscolheArquivo(this, QStringLiteral("ECF"), kFiltroTexto, JvFilenameECF->text());
        if (!f.isEmpty()) {
            JvFilenameECF->setText(f);
            AdicionaArquivoECF(f);
        }
    });
    connect(btnFinish, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            GravaPreferencias();
        });
    });
    m_ambiente = new TEnvironmentPesist(this);
}

TFrmSpedFiscal::~TFrmSpedFiscal() = default;

int TFrmSpedFiscal::Finalidade() const
{
    return rbSubstituto->isChecked() ? 1 : 0;
}

void TFrmSpedFiscal::AdicionaArquivoECF(const QString& arquivo)
{
    for (int i = 0; i < lstECF->count(); ++i)
        if (lstECF->item(i)->text() == arquivo)
            return;
    lstECF->addItem(arquivo);
}

void TFrmSpedFiscal::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    CarregaPreferencias();
    MotInventario->setCurrentIndex(0);
}

void TFrmSpedFiscal::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    m_ambiente->Load();
    CarregaPreferencias();
}

void TFrmSpedFiscal::CarregaPreferencias()
{
    const QVariant conta = m_ambiente->ReadValue(QStringLiteral("CtaContabil"));
    if (!conta.isNull())
        edCtaContabil->setText(conta.toString());
    const QVariant caminho = m_ambiente->ReadValue(QStringLiteral("Caminho"));
    if (!caminho.isNull())
        JvFilenameDestino->setText(caminho.toString());
}

void TFrmSpedFiscal::GravaPreferencias()
{
    m_ambiente->SetValue(QStringLiteral("CtaContabil"), QStringLiteral("String"), edCtaContabil->text());
    m_ambiente->SetValue(QStringLiteral("Caminho"), QStringLiteral("String"), JvFilenameDestino->text());
    m_ambiente->Save();
}

void TFrmSpedFiscal::PaginaExibida(QWidget* sheet)
{
    if (!FormAtivado())
        return;
    KxProtege([&] {
        if (sheet == tsIPI)
            ConfereParametros();
        else if (sheet == tsExportar)
            Exporta();
    });
}

void TFrmSpedFiscal::VoltaParametros(QWidget* foco)
{
    Pages->setCurrentWidget(tsBegin);
    AtualizaBotoes();
    if (foco)
        foco->setFocus();
}

void TFrmSpedFiscal::ConfereParametros()
{
    // Each check only warns and takes the user back; the next one still runs.
    if (DataFin->date() < DataIni->date()) {
        CaixaMensagem(QStringLiteral("A Data Incial não pode ser MAIOR que a Data Final!"), QStringLiteral("Erro"),
                      MB_ICONHAND, MB_OK);
        VoltaParametros(DataIni);
    }
    const QString destino = JvFilenameDestino->text().trimmed();
    if (destino.isEmpty()) {
        CaixaMensagem(QStringLiteral("Informe o caminho destino!"), QStringLiteral("Erro"), MB_ICONHAND, MB_OK);
        VoltaParametros(JvFilenameDestino);
    } else if (QFileInfo::exists(destino)) {
        if (Pergunta(QStringLiteral("Arquivo [") + destino + QStringLiteral("] já existe! Deseja excluir?")) != IDYES)
            VoltaParametros(JvFilenameDestino);
    }
    if (JvFilenameFiscal->text().trimmed().isEmpty() &&
        Pergunta(QStringLiteral("O arquivo não será validado sem a Apuração de Impostos! Deseja prosseguir?")) != IDYES)
        VoltaParametros(nullptr);
    if (edCtaContabil->text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Obrigatório Definir a Conta Contábil!"), 0);
        VoltaParametros(edCtaContabil);
    }
}

void TFrmSpedFiscal::Exporta()
{
    TSpedFiscalParametros p;
    p.Empresa = EmpresaSessao();
    p.Finalidade = Finalidade();
    p.ApuracaoIPI = cboApuracaoIPI->currentIndex();
    p.DataInicial = DataIni->date();
    p.DataFinal = DataFin->date();
    p.ArquivoDestino = JvFilenameDestino->text().trimmed();
    p.ArquivoFiscal = JvFilenameFiscal->text().trimmed();
    p.ContaContabil = edCtaContabil->text().trimmed();
    for (int i = 0; i < lstECF->count(); ++i)
        p.ArquivosECF << lstECF->item(i)->text();
    p.OutrosDebitosIPI = TSpedFiscalParametros::Valor(KxEditNumOutDebIPI->text());
    p.OutrosCreditosIPI = TSpedFiscalParametros::Valor(KxEditNumOutCredIPI->text());
    p.SaldoAnteriorIPI = TSpedFiscalParametros::Valor(KxEditNumSaldoIPI->text());
    p.CodigoAjusteIPI = KxLAjuste->text();
    p.DescricaoAjusteIPI = m_descricaoAjuste;
    p.ForcaC170 = chkC170->isChecked();
    p.GeraInventario = CkbInventario->isChecked();
    p.ForcaFatura = CkbFatura->isChecked();
    p.MotivoInventario = MotInventario->currentText().left(2);
    p.AliquotaPis = TSpedFiscalParametros::Valor(EdtAliqPis->text());
    p.AliquotaCofins = TSpedFiscalParametros::Valor(EdtAliqCofins->text());
    p.PrimeiraEntrega = CkbPrimeiraEntrega->isChecked();
    TSpedFiscalHandle handle;
    QString resultado;
    try {
        handle.GerarArquivo(p, resultado);
    } catch (const EKxAbort&) {
        return;
    }
    lblResultado->setText(resultado);
}
