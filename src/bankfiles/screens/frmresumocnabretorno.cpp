#include "frmresumocnabretorno.h"

#include "config.h"
#include "empresa.h"
#include "formlauncher.h"
#include "htmlhandle.h"
#include "kxclientdataset.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "runtimesession.h"
#include "session.h"

#include <QDate>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

namespace frmresumocnabretorno {

const QString kCnab = QStringLiteral("ResumoCNABRetorno.html");
const QString kPagFor = QStringLiteral("ResumoPAGFORRetorno.html");

TKxFieldDef Campo(const char* nome, TFieldType tipo, int tamanho = 0)
{
    TKxFieldDef def;
    def.Name = QString::fromLatin1(nome);
    def.DataType = tipo;
    def.Size = tamanho;
    return def;
}

// The page printed with "Página p de P" above each page.
void Imprime(QPrinter* impressora, const QString& html)
{
    QTextDocument doc;
    doc.setHtml(html);
    const QRectF area = impressora->pageRect(QPrinter::DevicePixel);
    const qreal cabecalho = area.height() * 0.05;
    doc.setPageSize(QSizeF(area.width(), area.height() - cabecalho));
    QPainter p(impressora);
    const int paginas = doc.pageCount();
    for (int i = 0; i < paginas; ++i) {
        if (i > 0)
            impressora->newPage();
        p.save();
        p.drawText(QRectF(0, 0, area.width(), cabecalho), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Página %1 de %2").arg(i + 1).arg(paginas));
        p.translate(0, cabecalho - i * (area.height() - cabecalho));
        doc.drawContents(&p, QRectF(0, i * (area.height() - cabecalho), area.width(), area.height() - cabecalho));
        p.restore();
    }
}

}  // namespace frmresumocnabretorno

using namespace frmresumocnabretorno;

std::function<void(const QString& arquivo)> TfrmResumoCNABRetorno::AbreNoNavegador =
    [](const QString& arquivo) { QDesktopServices::openUrl(QUrl::fromLocalFile(arquivo)); };

TfrmResumoCNABRetorno::TfrmResumoCNABRetorno(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("frmResumoCNABRetorno"));
    setWindowTitle(QString::fromUtf8("Resumo do Recebimento Eletrônico - Retorno"));
    resize(760, 560);
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Resumo"));
    Label2->hide();
    Browser = new QTextBrowser(tsBegin);
    Browser->setObjectName(QStringLiteral("Browser"));
    Browser->setReadOnly(true);
    btnImprimirConsulta = new QPushButton(QStringLiteral("Imprimir Consulta"), tsBegin);
    btnImprimirConsulta->setObjectName(QStringLiteral("btnImprimirConsulta"));
    auto* pagina = static_cast<QVBoxLayout*>(tsBegin->layout());
    pagina->addWidget(Browser, 1);
    pagina->addWidget(btnImprimirConsulta, 0, Qt::AlignRight);
    connect(btnImprimirConsulta, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            ImprimirConsulta();
        });
    });
}

TfrmResumoCNABRetorno::~TfrmResumoCNABRetorno()
{
    if (PastaTemporaria.isEmpty())
        return;
    for (const QString& nome : {kCnab, kPagFor})
        if (QFile::exists(PastaTemporaria + nome))
            QFile::remove(PastaTemporaria + nome);
}

void TfrmResumoCNABRetorno::SetResumo(const QVector<TdmCNABProcEnv::TResumoRetorno>& resumo)
{
    m_resumo = std::make_unique<TKxClientDataSet>();
    m_resumo->FieldDefs() = {
        Campo("TITULO_SITUACAO", ftString, 30), Campo("TITULO_NUMERO", ftString, 15), Campo("TITULO_VALOR", ftFloat),
        Campo("TITULO_ACRESCIMOS", ftFloat),    Campo("TITULO_DESC", ftFloat),        Campo("TITULO_TAR", ftFloat),
        Campo("TITULO_Pago", ftFloat),          Campo("TITULO_VALOR_PAGO", ftFloat),
    };
    m_resumo->CreateDataSet();
    for (const auto& r : resumo) {
        m_resumo->Append();
        m_resumo->FieldByName(QStringLiteral("TITULO_SITUACAO"))->SetAsString(r.TITULO_SITUACAO);
        m_resumo->FieldByName(QStringLiteral("TITULO_NUMERO"))->SetAsString(r.TITULO_NUMERO);
        m_resumo->FieldByName(QStringLiteral("TITULO_VALOR"))->SetAsFloat(r.TITULO_VALOR.ToDouble());
        m_resumo->FieldByName(QStringLiteral("TITULO_ACRESCIMOS"))->SetAsFloat(r.TITULO_ACRESCIMOS.ToDouble());
        m_resumo->FieldByName(QStringLiteral("TITULO_DESC"))->SetAsFloat(r.TITULO_DESC.ToDouble());
        m_resumo->FieldByName(QStringLiteral("TITULO_TAR"))->SetAsFloat(r.TITULO_TAR.ToDouble());
        m_resumo->FieldByName(QStringLiteral("TITULO_Pago"))->SetAsFloat(r.TITULO_Pago.ToDouble());
        m_resumo->FieldByName(QStringLiteral("TITULO_VALOR_PAGO"))->SetAsFloat(r.TITULO_Pago.ToDouble());
        m_resumo->Post();
    }
}

QString TfrmResumoCNABRetorno::CaminhoListagem() const
{
    return PastaTemporaria + (Modo == 2 ? kPagFor : kCnab);
}

bool TfrmResumoCNABRetorno::Plataforma() const
{
    TConfig geral(TConfig::GeneralName);
    return geral.GetValue(QStringLiteral("KovaPlataforma")).toString().trimmed() == QLatin1String("1");
}

void TfrmResumoCNABRetorno::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    if (Modo == 2)
        setWindowTitle(QString::fromUtf8("Resumo do Pagamento Eletrônico - Retorno"));
    if (!m_gerada)
        GeraListagem();
}

void TfrmResumoCNABRetorno::GeraListagem()
{
    m_gerada = true;
    if (Plataforma())
        btnImprimirConsulta->setText(QStringLiteral("Carregar no Browser"));
    if (!m_resumo)
        SetResumo({});
    const bool pagFor = Modo == 2;
    m_resumo->SetIndexFieldNames(QStringLiteral("TITULO_SITUACAO;TITULO_NUMERO"));
    const auto rotulo = [this](const char* campo, const QString& texto, bool visivel = true) {
        TKxField* f = m_resumo->FieldByName(QString::fromLatin1(campo));
        f->DisplayLabel = texto;
        f->Visible = visivel;
    };
    rotulo("TITULO_SITUACAO", QStringLiteral("TITULO_SITUACAO"), false);
    rotulo("TITULO_NUMERO", QString::fromUtf8("Nº Título"));
    rotulo("TITULO_VALOR", QString::fromUtf8("Vlr Título"));
    rotulo("TITULO_ACRESCIMOS", QStringLiteral("Acresc."), !pagFor);
    rotulo("TITULO_DESC", QStringLiteral("Desc."), !pagFor);
    rotulo("TITULO_Pago", QStringLiteral("Vlr Pago"), !pagFor);
    rotulo("TITULO_TAR", QStringLiteral("Tarifa"), !pagFor);
    rotulo("TITULO_VALOR_PAGO", QStringLiteral("Valor Pago"), pagFor);

    THtmlHandle html;
    html.Border = 0;
    html.ShowCount = true;
    html.AddHeaderLine(QStringLiteral("Empresa: ")
                       + RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsString(TEmpresa::NomeEmpresa).trimmed());
    html.AddHeaderLine(QStringLiteral("Emissão: ") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    html.AddHeaderLine(QStringLiteral("Arquivo: ") + Arquivo);
    html.AddGroup({QStringLiteral("TITULO_SITUACAO")}, QString::fromUtf8("Situação"), {QStringLiteral("TITULO_SITUACAO")},
                  {pagFor ? QStringLiteral("TITULO_VALOR_PAGO") : QStringLiteral("TITULO_Pago")});
    html.BuildReport(m_resumo.get(), pagFor ? QString::fromUtf8("Resumo do Pagamento Eletrônico - Retorno")
                                            : QString::fromUtf8("Resumo do Recebimento Eletrônico - Retorno"));
    html.SaveToFile(CaminhoListagem());
    Browser->setHtml(html.Html());
}

void TfrmResumoCNABRetorno::ImprimirConsulta()
{
    if (Plataforma()) {
        AbreNoNavegador(CaminhoListagem());
        return;
    }
    QPrinter impressora(QPrinter::HighResolution);
    QPrintPreviewDialog previa(&impressora, this);
    const QString pagina = Browser->toHtml();
    connect(&previa, &QPrintPreviewDialog::paintRequested, &previa,
            [pagina](QPrinter* p) { Imprime(p, pagina); });
    KxExecModal(&previa);
}
